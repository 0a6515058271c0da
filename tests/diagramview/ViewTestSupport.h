/*
 * Builds the document, view, interaction and canvas that the view tests share, and sends mouse
 * events to them as a user's gestures would. A test calls CanvasSetup::Make first, since the other
 * helpers use the objects it creates. RectNode and ViewFactory belong together: the archive writes
 * the node's class name, and the factory needs the same name registered to build the node again.
 */
#pragma once
#include <QApplication>
#include <QMouseEvent>
#include <memory>
#include <string>
#include <vector>

#include "platform/diagram/Document.h"
#include "diagramview/Canvas.h"
#include "diagramview/Interaction.h"
#include "diagramview/View.h"
#include "uikit/DeviceContext.h"
#include "platform/sys/ClassFactory.h"

// A rectangle node that draws its outline, the class factory of the view tests and a
// 600 × 400 canvas on a document with the editor's page.

namespace qx::test {

class RectNode : public diagram::PointNode {
public:
    RectNode() = default;
    // The corners go round the rectangle in order, so Polygon draws its four sides and no
    // diagonals.
    RectNode(diagram::IntRect r)
        : PointNode({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}})
    {
    }
    // Must stay equal to the name registered in ViewFactory, or copied nodes could not be read
    // back.
    std::string_view GetArchiveClassName() const override { return "QxTestRect"; }
    std::unique_ptr<diagram::Node> Clone() const override
    {
        auto copy = std::make_unique<RectNode>();
        copy->SetPoints(GetPoints());
        CopyInto(*copy);
        return copy;
    }
    void Draw(ui::DeviceContext& dc) override
    {
        std::vector<ui::Point> points;
        for (diagram::IntPoint p : GetReferencePoints())
            points.push_back({p.x, p.y});
        // A pen of width 0 stays one pixel wide at any zoom, and the null brush leaves the inside
        // unpainted, so the grid shows through.
        dc.SelectPen(ui::Pen{ui::PS_SOLID, 0, ui::RGB(0, 0, 0)});
        dc.SelectBrush(ui::Brush{ui::BS_NULL, 0, 0});
        dc.Polygon(points);
    }
};

inline platform::ClassFactory& ViewFactory()
{
    static platform::ClassFactory factory;
    // The initialiser of a local static runs once, so the classes are registered at the first call
    // and not again.
    static const bool registered = [] {
        diagram::RegisterDiagramClasses(factory);
        factory.Register<RectNode>("QxTestRect", 1);
        return true;
    }();
    (void)registered;
    return factory;
}

// Pixels at 100 % to logical units.
inline std::int32_t Px(double pixels) { return std::int32_t(std::lround(pixels * 25.4 / 96.0 * 10000.0)); }

struct CanvasSetup {
    // The order matters: members are destroyed from the last to the first, so the canvas goes
    // before the interaction, view and document it was built on.
    diagram::Document document;
    std::unique_ptr<diagram::view::View> view;
    std::unique_ptr<diagram::view::Interaction> interaction;
    std::unique_ptr<diagram::view::Canvas> canvas;

    template <class I = diagram::view::Interaction, class V = diagram::view::View>
    void Make()
    {
        document.ResetPage();
        view = std::make_unique<V>(document);
        interaction = std::make_unique<I>(*view, ViewFactory());
        canvas = std::make_unique<diagram::view::Canvas>(*view, *interaction);
        canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        canvas->setFrameShape(QFrame::NoFrame);
        canvas->resize(600, 400);
        canvas->show();
        // Lets the pending show and resize events arrive before the test measures or paints.
        QApplication::processEvents();
    }
    diagram::Node* AddRect(diagram::IntRect r)
    {
        // The document owns the node; the pointer returned is only for access.
        return document.Append(std::make_unique<RectNode>(r));
    }
    // A square of `side` pixels at 100 % centred on the logical point.
    diagram::Node* AddSquare(diagram::IntPoint centre, double side)
    {
        std::int32_t h = Px(side / 2);
        return AddRect({centre.x - h, centre.y - h, centre.x + h, centre.y + h});
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = canvas->viewport();
        Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // A move without a gesture in progress is sent as plain hovering, with no button held.
        if (type == QEvent::MouseMove && !interaction->IsCaptured())
            buttons = Qt::NoButton;
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
        // sendEvent returns after the event is handled, so a test can check the result at once.
        QApplication::sendEvent(target, &event);
    }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, modifiers);
    }
    // Press, moves in a few steps, release.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        // The fourth step lands exactly on the end point, before the release there.
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, modifiers);
    }
    QPoint Dp(diagram::IntPoint p) const { return view->LPtoDP(p); }
};

}  // namespace qx::test
