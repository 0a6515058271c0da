#pragma once
#include <vector>

namespace qx::platform {
class BinArchive;
}

// The diagram kit's affine transform: six single-precision numbers mapping (x, y) to
// (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy). "A then B" maps by A first, then by B.
// The operations below change a transform by applying the new step after it.

namespace qx::diagram {

struct PointF {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PointF&) const = default;
};

struct Xform {
    float m11 = 1.0f, m12 = 0.0f, m21 = 0.0f, m22 = 1.0f, dx = 0.0f, dy = 0.0f;

    bool operator==(const Xform&) const = default;
    bool IsIdentity() const { return *this == Xform{}; }

    PointF Map(PointF p) const;
    PointF Map(double x, double y) const { return Map(PointF{x, y}); }

    // This then next.
    Xform Then(const Xform& next) const;

    static Xform Translation(double dx, double dy);
    // Counter-clockwise (y up) by tenths of a degree about (cx, cy); exact at multiples of 900.
    static Xform Rotation(int tenths, double cx = 0.0, double cy = 0.0);
    static Xform Scaling(double sx, double sy, double cx = 0.0, double cy = 0.0);

    void Translate(double dx, double dy) { *this = Then(Translation(dx, dy)); }
    void Rotate(int tenths, double cx = 0.0, double cy = 0.0) { *this = Then(Rotation(tenths, cx, cy)); }
    void ScaleAbout(double sx, double sy, double cx = 0.0, double cy = 0.0) { *this = Then(Scaling(sx, sy, cx, cy)); }

    // False (this unchanged) when the transform cannot be inverted.
    bool Invert();
    // Lengths of the images of the unit vectors.
    double GetScaleX() const;
    double GetScaleY() const;
    // The rotation in degrees: acos m11, negated when asin m12 < 0, plus 360 when
    // negative; the coefficients are clamped to [-1, 1] first (rounding can push them
    // past it, which would give NaN).
    double GetAngle() const;

    // The names of the a11..a22 form: (x, y) -> (a11 x + a12 y + tx, a21 x + a22 y + ty).
    float a11() const { return m11; }
    float a12() const { return m21; }
    float a21() const { return m12; }
    float a22() const { return m22; }
    float tx() const { return dx; }
    float ty() const { return dy; }

    // Six 32-bit floats, m11, m12, m21, m22, dx, dy.
    void Serialize(platform::BinArchive& archive);
};

// A stack of transforms over an identity base: Push puts "the given transform then the
// current top" on top; Pop on an empty stack does nothing.
class XformStack {
public:
    void Push(const Xform& element);
    void Pop();
    const Xform& Top() const;
    bool IsEmpty() const { return m_stack.empty(); }
    std::size_t GetDepth() const { return m_stack.size(); }

private:
    Xform m_base;
    std::vector<Xform> m_stack;
};

}  // namespace qx::diagram
