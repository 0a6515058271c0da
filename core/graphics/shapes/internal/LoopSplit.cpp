#include "core/graphics/shapes/internal/LoopSplit.h"

#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/PointList.h"
#include "core/graphics/shapes/internal/BoxOverlaps.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace qx {
namespace {

struct Loop {
    int start = -1;  // first point
    int edges = 0;
};

// Edges are named by their first point. A crossing that the search would take with
// edge u first is kept as an entry "v" of u; the points that have entries sit in
// one ordered set by loop and key, so that a search walks them in list order from
// its loop's first point and stops at the first that has a crossing. Entries of
// points that died or went to another loop are dropped when met.
class LoopSplitter {
public:
    explicit LoopSplitter(const STLpIntVector& list);
    void Run(STLpIntVector* list, STLpIntVector& result, bool keepPositive);

private:
    struct Crossing {
        int a = -1, b = -1;
        CPointF x;
    };
    struct Entry {
        int partner;
        int next;
    };
    using First = std::pair<std::int64_t, int>;  // loop and key, point

    static std::int64_t Tag(int loop, int key) { return (static_cast<std::int64_t>(loop) << 32) | key; }
    // Where the point comes in its loop's list: larger further on (not an index, as
    // the keys of points in other loops lie in between).
    int Rank(int id, int startKey) const
    {
        const int p = m_key[id] - startKey;
        return p < 0 ? p + m_keys : p;
    }
    bool Live(int id, int loop) const { return m_alive[id] && m_loop[id] == loop; }
    bool Crosses(int u, int v, CPointF* x = nullptr) const;
    void AddEntry(int u, int v);
    void AddPairs(int s);
    // The best crossing of point u's edge as the first; false when it has none now.
    bool BestOf(int u, int loop, int startKey, Crossing& c);
    bool Find(int loop, Crossing& c);
    int NewPoint(const CPointF& p, int key);
    // Splits the loop; returns the ids of the loop after b and of the one after a.
    std::pair<int, int> Split(int loop, const Crossing& c);
    STLpIntVector* Points(const Loop& loop) const;

    std::vector<CPointF> m_point;
    std::vector<int> m_key, m_next, m_prev, m_loop;
    std::vector<char> m_alive;
    int m_keys = 0;
    std::unique_ptr<BoxOverlaps> m_overlaps;
    std::vector<Loop> m_loops;
    std::vector<int> m_entryHead;  // per point, a list through m_entries
    std::vector<Entry> m_entries;
    std::set<First> m_firsts;
};

LoopSplitter::LoopSplitter(const STLpIntVector& list)
{
    const int m = PointCount(list) - 1;
    m_keys = m;
    std::vector<EdgeBox> boxes;
    boxes.reserve(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        m_point.push_back(PointAt(list, i));
        m_key.push_back(i);
        m_next.push_back(i + 1 < m ? i + 1 : 0);
        m_prev.push_back(i > 0 ? i - 1 : m - 1);
        m_loop.push_back(0);
        m_alive.push_back(1);
        m_entryHead.push_back(-1);
    }
    for (int i = 0; i < m; ++i)
        boxes.push_back(EdgeBox::Of(m_point[i], m_point[m_next[i]]));
    m_overlaps = std::make_unique<BoxOverlaps>(boxes);
    m_loops.push_back({0, m});
    for (int u = 0; u < m; ++u) {
        m_overlaps->ForEach(u, [&](int v) {
            // Neighbours share a point and are never weighed.
            if (v <= u || m_next[u] == v || m_next[v] == u)
                return;
            if (Crosses(u, v))
                AddEntry(u, v);
            if (Crosses(v, u))
                AddEntry(v, u);
        });
    }
}

bool LoopSplitter::Crosses(int u, int v, CPointF* x) const
{
    const CPointF p1 = m_point[u], p2 = m_point[m_next[u]], p3 = m_point[v], p4 = m_point[m_next[v]];
    const SegmentClass c = ClassifySegments(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
    if (c.code != 'S')
        return false;
    if (x)
        *x = c.point;
    return true;
}

void LoopSplitter::AddEntry(int u, int v)
{
    m_entries.push_back({v, m_entryHead[u]});
    m_entryHead[u] = static_cast<int>(m_entries.size()) - 1;
    m_firsts.insert({Tag(m_loop[u], m_key[u]), u});
}

void LoopSplitter::AddPairs(int s)
{
    const int loop = m_loop[s];
    m_overlaps->ForEach(s, [&](int t) {
        if (t == s || !Live(t, loop) || m_next[s] == t || m_next[t] == s)
            return;
        if (Crosses(s, t))
            AddEntry(s, t);
        if (Crosses(t, s))
            AddEntry(t, s);
    });
}

bool LoopSplitter::BestOf(int u, int loop, int startKey, Crossing& c)
{
    const int from = Rank(u, startKey);
    int best = -1;
    for (int* k = &m_entryHead[u]; *k != -1;) {
        const int v = m_entries[static_cast<std::size_t>(*k)].partner;
        if (!Live(v, loop)) {
            *k = m_entries[static_cast<std::size_t>(*k)].next;  // for good: loops never join
            continue;
        }
        // The pair's other direction is the one asked when v comes first.
        const int to = Rank(v, startKey);
        if (to > from && to > best) {
            best = to;
            c.b = v;
        }
        k = &m_entries[static_cast<std::size_t>(*k)].next;
    }
    c.a = u;
    return best >= 0;
}

bool LoopSplitter::Find(int loop, Crossing& c)
{
    const int startKey = m_key[m_loops[static_cast<std::size_t>(loop)].start];
    // From the first point to the highest key, then round from the lowest (bounds
    // looked up afresh, as the walk drops points).
    for (int pass = 0; pass < 2; ++pass) {
        auto it = m_firsts.lower_bound({Tag(loop, pass == 0 ? startKey : 0), INT_MIN});
        while (it != m_firsts.end() && it->first < (pass == 0 ? Tag(loop + 1, 0) : Tag(loop, startKey))) {
            const int u = it->second;
            if (!Live(u, loop) || m_entryHead[u] == -1) {
                it = m_firsts.erase(it);
                continue;
            }
            if (BestOf(u, loop, startKey, c))
                return Crosses(c.a, c.b, &c.x);
            if (m_entryHead[u] == -1)
                it = m_firsts.erase(it);
            else
                ++it;
        }
    }
    return false;
}

int LoopSplitter::NewPoint(const CPointF& p, int key)
{
    m_point.push_back(p);
    m_key.push_back(key);
    m_next.push_back(-1);
    m_prev.push_back(-1);
    m_loop.push_back(-1);
    m_alive.push_back(1);
    m_entryHead.push_back(-1);
    return m_overlaps->Add(EdgeBox{});
}

std::pair<int, int> LoopSplitter::Split(int self, const Crossing& c)
{
    const int edges = m_loops[static_cast<std::size_t>(self)].edges;
    const int a = c.a, b = c.b, a1 = m_next[a], b1 = m_next[b];
    const int ap = m_prev[a], bp = m_prev[b];
    // Points a + 1 ... b and b + 1 ... a, counted as far as the shorter run.
    int inner = 1, outer = 1;
    for (int p = a1, q = b1;; ++inner, ++outer) {
        if (p == b) {
            outer = edges - inner;
            break;
        }
        if (q == a) {
            inner = edges - outer;
            break;
        }
        p = m_next[p];
        q = m_next[q];
    }

    // x, b + 1, ..., a, x and x, a + 1, ..., b, x; a and b go on as copies whose
    // edges end on x.
    const int x1 = NewPoint(c.x, m_key[a1]);
    const int a2 = NewPoint(m_point[a], m_key[a]);
    const int x2 = NewPoint(c.x, m_key[b1]);
    const int b2 = NewPoint(m_point[b], m_key[b]);
    const auto link = [this](int from, int to) {
        m_next[from] = to;
        m_prev[to] = from;
    };
    link(ap, a2);
    link(a2, x1);
    link(x1, b1);
    link(x2, a1);
    link(bp, b2);
    link(b2, x2);
    m_alive[a] = m_alive[b] = 0;

    // The smaller loop gets a new id and takes its points' entries along; the other
    // keeps this id.
    const int edges1 = outer + 1, edges2 = inner + 1;
    const int fresh = static_cast<int>(m_loops.size());
    const bool firstIsNew = edges1 < edges2;
    const int loop1 = firstIsNew ? fresh : self, loop2 = firstIsNew ? self : fresh;
    m_loops.push_back({});
    m_loops[static_cast<std::size_t>(loop1)] = {x1, edges1};
    m_loops[static_cast<std::size_t>(loop2)] = {x2, edges2};
    m_loop[x1] = m_loop[a2] = loop1;
    m_loop[x2] = m_loop[b2] = loop2;
    const int moved = firstIsNew ? x1 : x2;
    for (int s = m_next[moved]; s != moved; s = m_next[s]) {
        if (m_loop[s] != self)
            continue;  // the other new point
        m_loop[s] = fresh;
        const auto it = m_firsts.find({Tag(self, m_key[s]), s});
        if (it != m_firsts.end()) {
            m_firsts.erase(it);
            m_firsts.insert({Tag(fresh, m_key[s]), s});
        }
    }

    // Each new edge is part of a cut edge, so its box lies within that edge's.
    const auto alive = [this](int t) { return m_alive[t] != 0; };
    const int parents[][2] = {{x1, b}, {a2, a}, {x2, a}, {b2, b}};
    for (const auto& [edge, parent] : parents)
        m_overlaps->Rehome(edge, EdgeBox::Of(m_point[edge], m_point[m_next[edge]]), parent, alive);
    for (const auto& [edge, parent] : parents)
        AddPairs(edge);
    return {loop1, loop2};
}

STLpIntVector* LoopSplitter::Points(const Loop& loop) const
{
    auto* list = new STLpIntVector(std::max(2 * (loop.edges + 2), 8));
    int s = loop.start;
    for (int i = 0; i < loop.edges; ++i, s = m_next[s])
        AddPoint(*list, m_point[s].x, m_point[s].y);
    AddPoint(*list, m_point[loop.start].x, m_point[loop.start].y);
    return list;
}

void LoopSplitter::Run(STLpIntVector* list, STLpIntVector& result, bool keepPositive)
{
    std::vector<int> todo{0};
    bool whole = true;  // the first loop is the list itself
    while (!todo.empty()) {
        const int self = todo.back();
        todo.pop_back();
        Crossing c;
        if (Find(self, c)) {
            const auto [loop1, loop2] = Split(self, c);
            todo.push_back(loop2);
            todo.push_back(loop1);
            whole = false;
            continue;
        }
        STLpIntVector* cur = whole ? list : Points(m_loops[static_cast<std::size_t>(self)]);
        whole = false;
        const int o = Orientation(cur);
        if (o != 0 && (o > 0) == keepPositive && result.Add(cur)) {
            if (cur == list)
                list = nullptr;
            continue;
        }
        if (cur != list)
            delete cur;
    }
    delete list;
}

}  // namespace

void SplitClosedLoops(STLpIntVector* list, STLpIntVector& result, bool keepPositive)
{
    LoopSplitter(*list).Run(list, result, keepPositive);
}

}  // namespace qx
