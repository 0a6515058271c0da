/*
 * Holds the small shared routines of Jobrix: set-up, release of the automation object, the
 * job-changed mark and the hiding of edit controls, plus a free function that appends one line to
 * the versions file.
 */
#include "jobrix/Jobrix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qx::jobrix {

Jobrix::Jobrix(IJobrixHost& host, const ITextMeasurer& measurer, AutomationFactory automationFactory)
    : m_host(host), m_measurer(measurer), m_automationFactory(std::move(automationFactory)) {}

Jobrix::~Jobrix() = default;

void Jobrix::ReleaseAutomation() {
    if (m_automation) m_automation->Disconnect();  // its result changes nothing
    m_automation.reset();
}

void Jobrix::SetModified(bool modified) {
    m_state.modified = modified;
    // Clearing the mark leaves panel 3 and the Modified date alone.
    if (!modified) return;
    m_state.panels.SetText(3, "Not saved");
    m_state.settings.Modified = m_host.Now();
    m_host.ShowPreferences();
    m_host.DoEvents();
}

void Jobrix::HideEditControls() {
    // Saved because the caller may already be inside a busy section with drawing off.
    const bool busy = m_state.busy;
    const bool redraw = m_grid.Redraw();
    m_state.busy = true;
    m_grid.SetRedraw(false);
    m_lists.HideAll();
    m_grid.SetRedraw(redraw);
    m_state.busy = busy;
}

void AppendVersionEntry(std::string_view name, std::string_view version, const std::string& path) {
    const std::string line = "<" + std::string(name) + ">" + std::string(version) + "</" + std::string(name) + ">\r\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        // A signal just repeats the call, and a short write goes on with the rest of the line.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(fd);
}

}  // namespace qx::jobrix
