#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qx::program {

// The seams the program fills as it starts, by their names in the Seams table of
// docs/architecture.md (the rows whose "unfilled" column says the start-up names it). The
// other rows are filled by windows and objects while they live, or passed to their users.
const std::vector<std::string_view>& StartupSeams();

// What the composition filled, seam by seam. Each filling step is run through Fill under
// its seam's name; a test composition leaves some out on purpose, to see start-up name them.
class SeamBook {
public:
    explicit SeamBook(std::set<std::string> leaveUnfilled = {}) : m_leaveUnfilled(std::move(leaveUnfilled)) {}

    // Runs fill unless this composition leaves the seam out; the seam counts as filled
    // when probe (if any) then says it is.
    void Fill(std::string_view name, const std::function<void()>& fill, const std::function<bool()>& probe = {});
    bool IsFilled(std::string_view name) const;
    // The start-up seams not filled, in the table's order.
    std::vector<std::string> Unfilled() const;

private:
    std::set<std::string> m_leaveUnfilled;
    std::set<std::string, std::less<>> m_filled;
};

}  // namespace qx::program
