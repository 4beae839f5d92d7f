#pragma once

// The paging bar's four steps through the pages of pictures.
enum class PageCommand
{
    First,
    Previous,
    Next,
    Last
};
