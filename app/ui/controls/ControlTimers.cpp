/*
 * Implements the control timers as QTimer children of their owner, looked up by a name made from
 * the id. Callers go through Get(), which follows a pointer that Replace() can turn to another
 * implementation.
 */
#include "app/ui/controls/ControlTimers.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace qx::appui {
namespace {

// A QTimer child of the owner per id, found by name: it goes with its owner.
class QtControlTimers final : public ControlTimers {
public:
    void Set(QObject& owner, int id, int milliseconds, std::function<void()> onTimer) override
    {
        // Ends a running timer of this id first, so that the owner has one at most.
        Kill(owner, id);
        auto* timer = new QTimer(&owner);
        timer->setObjectName(TimerName(id));
        QObject::connect(timer, &QTimer::timeout, timer, std::move(onTimer));
        timer->start(milliseconds);
    }
    void Kill(QObject& owner, int id) override
    {
        if (QTimer* timer = owner.findChild<QTimer*>(TimerName(id), Qt::FindDirectChildrenOnly)) {
            // Deletion is deferred because Kill may be called from the timer's own callback. The
            // name is cleared so that a lookup before the deletion cannot find the dying timer.
            timer->stop();
            timer->deleteLater();
            timer->setObjectName(QString());
        }
    }

private:
    static QString TimerName(int id) { return QStringLiteral("qxControlTimer") + QString::number(id); }
};

QtControlTimers g_qtTimers;
ControlTimers* g_pTimers = &g_qtTimers;

}  // namespace

ControlTimers& ControlTimers::Get()
{
    return *g_pTimers;
}

ControlTimers* ControlTimers::Replace(ControlTimers* timers)
{
    ControlTimers* previous = g_pTimers;
    // Only the pointer is kept: the caller still owns the replacement and must keep it alive while
    // it is in use.
    g_pTimers = timers ? timers : &g_qtTimers;
    return previous;
}

}  // namespace qx::appui
