#pragma once
#include "core/geometry/CPointF.h"

#include <algorithm>
#include <vector>

namespace qx {

// Bounds of an edge, closed on every side.
struct EdgeBox {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    static EdgeBox Of(const CPointF& p, const CPointF& q)
    {
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    }
    bool Meets(const EdgeBox& o) const
    {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
    bool Within(const EdgeBox& o) const
    {
        return o.minX <= minX && maxX <= o.maxX && o.minY <= minY && maxY <= o.maxY;
    }
};

// For each edge, the edges whose boxes may meet its own: the candidates of a crossing
// search, which an outline's edges ask again and again while crossings are cut out.
//
// Each edge has a home box, the box its list was made for. The lists are complete:
// whenever two live edges' home boxes meet, each is in the other's list (stale and
// repeated entries may stay). So while an edge's box stays within its home box, its
// list holds every live edge whose box can meet it. A cut moves edge ends onto the
// crossing point, which lies on the crossing edges: Rehome then finds the new box's
// partners among those of the crossing edge, and only a box that left that edge's
// home box (a crossing point rounded outside it) costs a look at every edge.
class BoxOverlaps {
public:
    // Lists for the boxes (ids 0 .. size - 1) by one sweep along the axis where fewer
    // boxes overlap; a box with a NaN meets nothing.
    explicit BoxOverlaps(const std::vector<EdgeBox>& boxes);

    // A new edge id with an empty list and the box as its home.
    int Add(const EdgeBox& box);
    // Gives edge s the home box `box`, which must hold its present box: its partners are
    // taken from those of edge `from` (whose home box should hold `box`) or, when it does
    // not, from every edge that `live` accepts. s and from may be the same edge.
    template <class Live>
    void Rehome(int s, const EdgeBox& box, int from, Live&& live);

    const EdgeBox& Home(int s) const { return m_home[static_cast<std::size_t>(s)]; }
    int Size() const { return static_cast<int>(m_home.size()); }

    template <class Visit>
    void ForEach(int s, Visit&& visit) const
    {
        if (s < m_initial) {
            for (int k = m_first[static_cast<std::size_t>(s)]; k < m_first[static_cast<std::size_t>(s) + 1]; ++k)
                visit(m_items[static_cast<std::size_t>(k)]);
        }
        for (int k = m_moreHead[static_cast<std::size_t>(s)]; k != -1; k = m_more[static_cast<std::size_t>(k)].next)
            visit(m_more[static_cast<std::size_t>(k)].id);
    }

private:
    struct Node {
        int id;
        int next;
    };
    void Push(int s, int t)
    {
        int& head = m_moreHead[static_cast<std::size_t>(s)];
        m_more.push_back({t, head});
        head = static_cast<int>(m_more.size()) - 1;
    }
    void Link(int s, int t)
    {
        Push(s, t);
        Push(t, s);
    }

    int m_initial = 0;
    std::vector<int> m_first;  // the sweep's lists, one after another
    std::vector<int> m_items;
    std::vector<int> m_moreHead;  // later additions: a list through m_more per id
    std::vector<Node> m_more;
    std::vector<EdgeBox> m_home;
    std::vector<int> m_seen;  // stamp of the last Rehome that took an id
    int m_stamp = 0;
};

template <class Live>
void BoxOverlaps::Rehome(int s, const EdgeBox& box, int from, Live&& live)
{
    ++m_stamp;
    m_seen[static_cast<std::size_t>(s)] = m_stamp;
    const auto take = [&](int t) {
        int& seen = m_seen[static_cast<std::size_t>(t)];
        if (seen == m_stamp || !live(t) || !m_home[static_cast<std::size_t>(t)].Meets(box))
            return;
        seen = m_stamp;
        Link(s, t);
    };
    if (box.Within(m_home[static_cast<std::size_t>(from)])) {
        if (s == from)
            return;  // the list holds all it can meet already
        take(from);
        ForEach(from, take);
    } else {
        for (int t = 0; t < Size(); ++t)
            take(t);
    }
    m_home[static_cast<std::size_t>(s)] = box;
}

}  // namespace qx
