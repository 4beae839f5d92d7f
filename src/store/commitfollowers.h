#pragma once

#include <functional>
#include <utility>
#include <vector>

// What waits for a group's commit: actions in the order queued, then the
// announcements (which may speak of what every action did). The real store
// and the tests' fake keep the same order through this one queue.
class CommitFollowers
{
public:
    void addAction(std::function<void()> action) { m_actions.push_back(std::move(action)); }
    void addAnnouncement(std::function<void()> announcement) { m_announcements.push_back(std::move(announcement)); }

    // The group is gone: nothing may act as if it had been kept.
    void drop()
    {
        m_actions.clear();
        m_announcements.clear();
    }

    // Taken out first: an action may open the next group and queue its own.
    void runAll()
    {
        std::vector<std::function<void()>> actions;
        actions.swap(m_actions);
        std::vector<std::function<void()>> announcements;
        announcements.swap(m_announcements);
        for (const auto &action : actions)
            action();
        for (const auto &announcement : announcements)
            announcement();
    }

private:
    std::vector<std::function<void()>> m_actions;
    std::vector<std::function<void()>> m_announcements;
};
