/*
 * Imitates automation objects so that tests can decide what a call by dispatch id answers. Invoke
 * looks up the handler registered under the id and runs it; handlers read their arguments and
 * write results back through by-reference variants. The property object and the list cursor
 * install their handlers in their constructors, so registering the same id again later replaces
 * the built-in answer. The log is independent of them and takes its own lock on each access.
 */
#pragma once
// Automation objects whose members are scripted per dispatch id, and a log that several
// threads write to.
#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/persist/TextHelpers.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Variant.h"

namespace qx::test {

class SharedLog {
public:
    void Add(std::string line)
    {
        std::lock_guard lock(m_mutex);
        // Once the limit is reached further lines are dropped silently, so Count stops growing.
        if (m_lines.size() < kLimit)
            m_lines.push_back(std::move(line));
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(m_mutex);
        // A copy made under the lock, so the caller can walk it while other threads keep adding.
        return m_lines;
    }
    std::size_t Count(const std::string& line) const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(std::count(m_lines.begin(), m_lines.end(), line));
    }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    static constexpr std::size_t kLimit = 200000;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Members answer through their handler; without one a member answers true. A handler
// that returns nullopt makes the call fail (the driver throws).
class ScriptedObject : public qx::Dispatch {
public:
    using Handler = std::function<std::optional<qx::Variant>(std::span<qx::Variant> args)>;

    qx::HRESULT Invoke(qx::DispId id, uint16_t, std::span<qx::Variant> args, qx::Variant* result) override
    {
        // The handler is copied under the lock and run after its release: it may call On or Invoke
        // on this same object without blocking on the non-recursive mutex.
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            auto it = handlers.find(id);
            if (it != handlers.end())
                handler = it->second;
        }
        std::optional<qx::Variant> answer = handler ? handler(args) : std::optional<qx::Variant>(qx::Variant::FromBool(true));
        if (!answer)
            return qx::DISP_E_EXCEPTION;
        // A caller that wants no value passes null; a failed call has returned above and leaves
        // the result untouched.
        if (result)
            *result = *answer;
        return qx::S_OK;
    }
    void On(qx::DispId id, Handler handler)
    {
        std::lock_guard lock(m_mutex);
        handlers[id] = std::move(handler);
    }

    static std::string Text(const qx::Variant& arg)
    {
        if (const auto* ref = arg.RefTarget<std::u16string>())
            return CStringWToUtf8(*ref);
        return CStringWToUtf8(arg.GetBStr());
    }
    static void SetText(qx::Variant& arg, const std::string& text)
    {
        // An argument that is not a by-reference string stays unchanged, with no error.
        if (auto* ref = arg.RefTarget<std::u16string>())
            *ref = Utf8ToCStringW(text);
    }

private:
    std::mutex m_mutex;
    std::map<qx::DispId, Handler> handlers;
};

// A database object: its properties in a map ("content" names what was loaded into it).
class FakeDbObject : public ScriptedObject {
public:
    FakeDbObject()
    {
        // args[0] is the name and args[1] receives the value; an unknown name answers false and
        // leaves args[1] as it was.
        On(5, [this](std::span<qx::Variant> args) -> std::optional<qx::Variant> {
            std::lock_guard lock(propertyMutex);
            auto it = properties.find(Text(args[0]));
            if (it == properties.end())
                return qx::Variant::FromBool(false);
            SetText(args[1], it->second);
            return qx::Variant::FromBool(true);
        });
        // Set takes propertyMutex itself, so this handler must not hold it already.
        On(6, [this](std::span<qx::Variant> args) -> std::optional<qx::Variant> {
            Set(Text(args[0]), Text(args[1]));
            return qx::Variant::FromBool(true);
        });
    }
    void Set(const std::string& name, const std::string& value)
    {
        std::lock_guard lock(propertyMutex);
        properties[name] = value;
    }
    std::string Get(const std::string& name)
    {
        std::lock_guard lock(propertyMutex);
        auto it = properties.find(name);
        // The marker tells a missing property from one stored as empty text.
        return it == properties.end() ? std::string("<none>") : it->second;
    }

    std::mutex propertyMutex;
    std::map<std::string, std::string> properties;
};

using Row = std::map<std::string, std::string>;

// A list cursor over property maps; a property missing from a map cannot be read.
class FakeList : public ScriptedObject {
public:
    FakeList()
    {
        // The comma expression rewinds the cursor before testing for rows, so an empty list
        // answers false but is rewound too.
        On(1, [this](std::span<Variant>) { return std::optional<Variant>(Variant::FromBool(!(cursor = 0, rows.empty()))); });
        // With two rows the cursor goes from 0 to 1 (true), then to 2 (false); reads then fail
        // until id 1 rewinds.
        On(2, [this](std::span<Variant>) { return std::optional<Variant>(Variant::FromBool(++cursor < rows.size())); });
        On(4, [this](std::span<Variant> args) {
            // The count check comes first because operator[] would insert the missing property.
            if (cursor >= rows.size() || !rows[cursor].count(Text(args[0])))
                return std::optional<Variant>(Variant::FromBool(false));
            SetText(args[1], rows[cursor][Text(args[0])]);
            return std::optional<Variant>(Variant::FromBool(true));
        });
        On(5, [this](std::span<Variant> args) {
            if (cursor < rows.size())
                rows[cursor][Text(args[0])] = Text(args[1]);
            return std::optional<Variant>(Variant::FromBool(cursor < rows.size()));
        });
        On(7, [this](std::span<Variant>) {
            rows.clear();
            return std::optional<Variant>(Variant::FromBool(true));
        });
        // Hands out this very list, so the receiver shares its rows and cursor.
        On(8, [this](std::span<Variant>) { return std::optional<Variant>(Variant(DispatchPtr(this))); });
    }
    std::vector<std::map<std::string, std::string>> rows;
    std::size_t cursor = 0;
};

}  // namespace qx::test
