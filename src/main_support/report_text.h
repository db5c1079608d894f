#pragma once
// The words of the line after the run, with the host paths in them marked, so that the
// line can be given whole (to a log) or shortened to fit one row of a terminal. The words
// are UTF-8 without control characters; a column is taken to be one character.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace relevel {

// A host path, as shown to users, to stand in a report text. kept_components: the
// components at its end, from its drive folder (the folder mounted as the drive of its
// DOS name, or the folder a relative name is taken from) to its file name; the drive
// folder and the file name stay in every shortened form.
std::string marked_path(std::string_view shown_path, std::size_t kept_components);

class ReportText {
public:
    // marked: words with paths from marked_path in them; brief: the same verdict and
    // advice in fewer words, or empty.
    explicit ReportText(std::string marked, std::string brief = {})
        : marked_(std::move(marked)), brief_(std::move(brief)) {}

    // The line with every path whole.
    std::string whole() const;
    // The line in at most `columns` columns. When it is longer, its host paths give way
    // first, the longest one step at a time: whole folders left out for `ellipsis`,
    // those above the drive folder, then those between it and the file name, then all
    // but the folder that holds the file (`…/WC30/ALLUSERS.DAT`), then all but the file
    // name. When even that is too long, the brief words are taken, their paths shortened
    // the same way; only what still does not fit is cut at the end, with `ellipsis`.
    std::string fitted(std::size_t columns, std::string_view ellipsis) const;

private:
    std::string marked_;
    std::string brief_;
};

}  // namespace relevel
