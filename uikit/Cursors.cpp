#include "uikit/Cursors.h"

#include <QCoreApplication>
#include <map>
#include <mutex>

namespace qx::ui {

namespace {

struct Registry {
    std::mutex lock;
    std::map<int, QCursor> cursors;
};

// Never destroyed: an application that outlives the static destructors (a function-static
// one) still forgets its cursors from its exit routine after they ran.
Registry& Cursors()
{
    static Registry* const registry = new Registry;
    return *registry;
}

void ForgetCursors()
{
    Registry& r = Cursors();
    std::lock_guard guard(r.lock);
    r.cursors.clear();
}

}  // namespace

void RegisterCursor(int id, const QCursor& cursor)
{
    // Cursor pictures go with the application object, not after it.
    static const bool cleared = [] {
        if (QCoreApplication::instance() != nullptr)
            qAddPostRoutine(&ForgetCursors);
        return true;
    }();
    (void)cleared;
    Registry& r = Cursors();
    std::lock_guard guard(r.lock);
    r.cursors.insert_or_assign(id, cursor);
}

bool IsCursorRegistered(int id)
{
    Registry& r = Cursors();
    std::lock_guard guard(r.lock);
    return r.cursors.count(id) != 0;
}

QCursor LoadCursor(int id)
{
    {
        Registry& r = Cursors();
        std::lock_guard guard(r.lock);
        if (auto it = r.cursors.find(id); it != r.cursors.end())
            return it->second;
    }
    switch (id) {
    case kCursorCross: return QCursor(Qt::CrossCursor);
    case kCursorSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case kCursorSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case kCursorSizeWE: return QCursor(Qt::SizeHorCursor);
    case kCursorSizeNS: return QCursor(Qt::SizeVerCursor);
    case kCursorSizeAll: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

}  // namespace qx::ui
