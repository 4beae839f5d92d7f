#pragma once

class QWidget;

// The least height of a scrolled view inside a tool window: a line or two,
// which its scroll bars reach the rest of.
constexpr int kSmallestViewHeight = 24;

// Lets the scrolled views of a tool window shrink to a line or two. Their
// own least height is a few lines and scroll bars; three tool windows stacked
// with those would not fit a small main window, which then lays them out over
// each other (a tab bar over the next window's title).
void letViewsShrink(QWidget &window);
