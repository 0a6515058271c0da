#pragma once
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/diagram/Xform.h"

// The common base of the two SVG converters (vector logo, job template text). The importer
// walks the file and hands every element (and text node) the converter's handler table
// knows to OnElement; the converter decides what each becomes and stores the result in
// Finish.
//
// Coordinates: user units are millimetres; every y read from the file is negated, so all
// conversions work y up, and the transform functions are read into that frame. A
// transform maps (x, y) to (a11 x + a12 y + tx, a21 x + a22 y + ty); "A then B" maps by A
// first.
class CSVG2QXDBItem {
public:
    // Attribute name to its value text as the XML parser gives it (not trimmed). A text
    // node's map has the one entry "textcontent".
    using AttributeMap = std::map<std::string, std::string, std::less<>>;
    using Handler = void (CSVG2QXDBItem::*)(const std::string& name, const AttributeMap& attributes);

    // The converter's result is stored under the target name (UTF-8).
    explicit CSVG2QXDBItem(std::string targetName);
    CSVG2QXDBItem(const CSVG2QXDBItem&) = delete;
    CSVG2QXDBItem& operator=(const CSVG2QXDBItem&) = delete;
    virtual ~CSVG2QXDBItem();

    // Calls the handler of the name with the attributes; false when the table has none.
    virtual bool OnElement(const std::string& name, const AttributeMap& attributes);
    // The end of an element or text node ("#text"), after its children.
    virtual void OnElementEnd(const std::string& name) {}
    // Stores the result; false in the base.
    virtual bool Finish() { return false; }
    // Fills the handler table; each converter's constructor calls its own.
    virtual void RegisterHandlers() {}

    virtual void OnRect(const std::string& name, const AttributeMap& attributes) {}
    virtual void OnPolyline(const std::string& name, const AttributeMap& attributes) {}
    virtual void OnText(const std::string& name, const AttributeMap& attributes) {}
    virtual void OnTextContent(const std::string& name, const AttributeMap& attributes) {}
    virtual void OnEllipse(const std::string& name, const AttributeMap& attributes) {}
    virtual void OnCircle(const std::string& name, const AttributeMap& attributes) {}
    virtual void OnPolygon(const std::string& name, const AttributeMap& attributes) {}
    virtual void OnLine(const std::string& name, const AttributeMap& attributes) {}
    // Parses the group's transform into the element transform (from the identity) and
    // pushes it.
    virtual void OnGroup(const std::string& name, const AttributeMap& attributes);
    virtual void OnPath(const std::string& name, const AttributeMap& attributes) {}

    // Reads the "transform" attribute into transform: each function written later applies
    // to points first ("translate(10,20) rotate(90)" rotates, then translates). False,
    // transform untouched, without the attribute; false, with the functions before it
    // applied, at a function other than scale, rotate, translate and matrix.
    virtual bool ParseTransform(const AttributeMap& attributes, qx::diagram::Xform& transform);
    // Removes the top of the stack; nothing on an empty stack.
    virtual void PopTransform();
    // Puts "the element transform, then the current top" on the stack.
    virtual void PushTransform();
    // Maps a point read from the file into the converter's output frame; nothing in the base.
    virtual void TransformPoint(float& x, float& y) {}

    // Whether the conversion holds anything to store; an import that read nothing fails.
    virtual bool HasContent() const { return false; }
    // The catalogue number of the failure "nothing that can be drawn".
    virtual int EmptyError() const { return kEmptyDrawing; }

    // What the drawing held that this conversion could not read, counted by kind: an
    // element by its name ("<rect>"), a path whose data has an error ("<path> d"), a
    // transform with a function none of the four ("transform"). For the window that
    // imported the drawing.
    void NoteUnread(const std::string& what) { ++m_unread[what]; }
    const std::map<std::string, int, std::less<>>& GetUnread() const { return m_unread; }
    // One line per kind: "<rect>: 3"; empty when everything was read.
    std::string DescribeUnread() const;

    static constexpr int kEmptyDrawing = 11384;  // "Die Zeichnung ist leer. Import abgebrochen!"

    bool HasHandler(std::string_view name) const { return m_handlers.find(std::string(name)) != m_handlers.end(); }
    const std::string& GetTargetName() const { return m_strTargetName; }
    const qx::diagram::XformStack& GetTransformStack() const { return m_transformStack; }
    const qx::diagram::Xform& GetElementTransform() const { return m_elementTransform; }

    // The value of the attribute, or null when it is missing or empty.
    static const std::string* FindAttribute(const AttributeMap& attributes, std::string_view name);
    // A length: the first of "cm", "in", "pt", "pc" found anywhere in the text (in that
    // order) sets the factor (10, 25.4, 0.35277778, 4.233333) and the number is the text
    // before it; else the whole text is the number in millimetres. Numbers as atof reads.
    static double ConvertLength(std::string_view text);
    // The attribute's length times sign; 0 when the attribute is missing.
    static double ConvertLength(const AttributeMap& attributes, std::string_view name, double sign = 1.0);
    // The transform with the coefficients of the a11..a22 form.
    static qx::diagram::Xform MakeTransform(double a11, double a12, double a21, double a22, double tx, double ty);
    // Reads a transform text as ParseTransform does.
    static bool ParseTransformText(std::string_view text, qx::diagram::Xform& transform);

protected:
    void AddHandler(std::string name, Handler handler) { m_handlers[std::move(name)] = handler; }
    void ResetElementTransform() { m_elementTransform = qx::diagram::Xform{}; }

    std::unordered_map<std::string, Handler> m_handlers;
    std::string m_strTargetName;
    qx::diagram::XformStack m_transformStack;
    qx::diagram::Xform m_elementTransform;
    std::map<std::string, int, std::less<>> m_unread;
};
