/*
 * Maps integer ids to cursors. Registered cursors live in one mutex-guarded map shared by the
 * whole process; a lookup tries that map first and then falls back to Qt's stock shapes.
 */
#include "platform/ui/Cursors.h"

#include <map>
#include <mutex>

namespace qx::ui {

namespace {

struct Registry {
    std::mutex lock;
    std::map<int, QCursor> cursors;
};

Registry& Cursors()
{
    // Built on first use, so a registration made during static initialization elsewhere finds it
    // ready.
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterCursor(int id, const QCursor& cursor)
{
    Registry& r = Cursors();
    std::lock_guard guard(r.lock);
    // A second registration under the same id replaces the first.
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
        // A registered cursor wins even over a stock id such as kCursorCross. The copy is made
        // while the lock is held, so a concurrent replacement cannot disturb it.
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
