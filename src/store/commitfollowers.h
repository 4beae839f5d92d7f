#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

// What waits for a group's commit: actions in the order queued, then the
// announcements (which may speak of what every action did). The real store
// and the tests' fake keep the same order through this one queue.
//
// Each follower may name the last write it waits for (writes are numbered
// in the order made); runThrough runs those whose writes are kept.
class CommitFollowers
{
public:
    void addAction(std::function<void()> action, std::uint64_t after = 0)
    {
        m_actions.emplace_back(after, std::move(action));
    }
    void addAnnouncement(std::function<void()> announcement, std::uint64_t after = 0)
    {
        m_announcements.emplace_back(after, std::move(announcement));
    }

    // The group is gone: nothing may act as if it had been kept.
    void drop()
    {
        m_actions.clear();
        m_announcements.clear();
    }

    bool empty() const { return m_actions.empty() && m_announcements.empty(); }

    void runAll() { runThrough(std::numeric_limits<std::uint64_t>::max()); }

    // Taken out first: an action may open the next group and queue its own.
    void runThrough(std::uint64_t number)
    {
        const std::vector<std::function<void()>> actions = takeThrough(m_actions, number);
        const std::vector<std::function<void()>> announcements = takeThrough(m_announcements, number);
        for (const auto &action : actions)
            action();
        for (const auto &announcement : announcements)
            announcement();
    }

private:
    using Tagged = std::vector<std::pair<std::uint64_t, std::function<void()>>>;

    // Followers are queued in the order of their writes: those kept lead.
    static std::vector<std::function<void()>> takeThrough(Tagged &followers, std::uint64_t number)
    {
        std::vector<std::function<void()>> taken;
        std::size_t kept = 0;
        while (kept < followers.size() && followers[kept].first <= number)
            taken.push_back(std::move(followers[kept++].second));
        followers.erase(followers.begin(), followers.begin() + std::ptrdiff_t(kept));
        return taken;
    }

    Tagged m_actions;
    Tagged m_announcements;
};
