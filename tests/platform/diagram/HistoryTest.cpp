#include <gtest/gtest.h>

#include "platform/diagram/Command.h"
#include "platform/diagram/Document.h"
#include "platform/diagram/History.h"

using namespace qx::diagram;

namespace {

// Counts its runs; fails when told to; its inverse (when it has one) counts reverts.
class CountingCommand : public Command {
public:
    CountingCommand(Document& doc, int* log, bool ok = true, bool invertible = true)
        : Command(doc, 99), m_pLog(log), m_bOk(ok), m_bInvertible(invertible)
    {
    }
    bool Execute() override
    {
        *m_pLog += 1;
        return m_bOk;
    }
    std::unique_ptr<Command> MakeInverse() const override
    {
        if (!m_bInvertible)
            return nullptr;
        class Inverse : public Command {
        public:
            Inverse(Document& doc, int* log) : Command(doc, 98), m_pLog(log) {}
            bool Execute() override
            {
                *m_pLog -= 1;
                return true;
            }
            // Borrowed like the outer command's pointer and passed on by MakeInverse, so both
            // sides work on one count.
            int* m_pLog;
        };
        return std::make_unique<Inverse>(GetDocument(), m_pLog);
    }

private:
    // The tests declare this int after the document, so it is gone before the document is
    // destroyed. Only Execute may follow the pointer, not a destructor.
    int* m_pLog;
    bool m_bOk;
    bool m_bInvertible;
};

std::vector<const Command*> Pointers(const std::vector<std::unique_ptr<Command>>& list)
{
    std::vector<const Command*> out;
    for (const auto& c : list)
        out.push_back(c.get());
    return out;
}

TEST(History, FailingCommandComesBackUnrecorded)
{
    Document doc;
    int log = 0;
    auto failing = std::make_unique<CountingCommand>(doc, &log, false);
    // The address is taken before the move, so the returned pointer can be compared by identity.
    Command* raw = failing.get();
    std::unique_ptr<Command> back = doc.GetHistory().Do(std::move(failing));
    EXPECT_EQ(back.get(), raw);
    EXPECT_FALSE(doc.GetHistory().CanUndo());
}

TEST(History, UndoRevertsRedoExecutesTheSameObject)
{
    Document doc;
    History& h = doc.GetHistory();
    int log = 0;
    h.Do(std::make_unique<CountingCommand>(doc, &log));
    h.Do(std::make_unique<CountingCommand>(doc, &log));
    EXPECT_EQ(log, 2);
    auto before = Pointers(h.GetUndoList());
    EXPECT_TRUE(h.Undo());
    EXPECT_EQ(log, 1);
    EXPECT_TRUE(h.CanRedo());
    EXPECT_TRUE(h.Redo());
    EXPECT_EQ(log, 2);
    // Equal addresses mean Redo put the same object back, not a copy.
    EXPECT_EQ(Pointers(h.GetUndoList()), before);
    // Do after an undo releases the redo list.
    h.Undo();
    h.Do(std::make_unique<CountingCommand>(doc, &log));
    EXPECT_FALSE(h.CanRedo());
    // One command survived the undo and one was added, so 2 and not 3.
    EXPECT_EQ(h.GetUndoList().size(), 2u);
    EXPECT_FALSE(h.Redo());
}

TEST(History, CommandWithoutInverseDoesNothingOnUndo)
{
    Document doc;
    int log = 0;
    doc.GetHistory().Do(std::make_unique<CountingCommand>(doc, &log, true, false));
    EXPECT_FALSE(doc.GetHistory().Undo());
    // Still the 1 from Do: with a null inverse nothing could lower the count.
    EXPECT_EQ(log, 1);
}

TEST(History, SecondHistoryIsApart)
{
    Document doc;
    int log = 0;
    doc.GetHistory().Do(std::make_unique<CountingCommand>(doc, &log));
    // Without an index GetHistory gives the active history, with one it gives that history whether
    // active or not.
    auto first = Pointers(doc.GetHistory(0).GetUndoList());
    doc.SetActiveHistory(1);
    doc.GetHistory().Do(std::make_unique<CountingCommand>(doc, &log));
    doc.GetHistory().Do(std::make_unique<CountingCommand>(doc, &log));
    EXPECT_EQ(doc.GetHistory(1).GetUndoList().size(), 2u);
    EXPECT_EQ(Pointers(doc.GetHistory(0).GetUndoList()), first);
    doc.SetActiveHistory(0);
    // History 0 is active again, so this clears the inactive one by index.
    doc.GetHistory(1).Clear();
    EXPECT_EQ(Pointers(doc.GetHistory().GetUndoList()), first);
    EXPECT_TRUE(doc.GetHistory().CanUndo());
    EXPECT_FALSE(doc.GetHistory(1).CanUndo());
}

}  // namespace
