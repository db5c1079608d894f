#include "main_support/report_text.h"

#include <vector>

namespace relevel {

namespace {

// A marked path is path_start, its count of kept components as one byte (any byte), the
// path, and path_end. The words hold no control characters, so no mark is met in them.
constexpr char path_start = '\x1e';
constexpr char path_end = '\x1f';

// The columns of UTF-8 text: its characters, the bytes that begin one.
std::size_t columns_of(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The first `columns` characters of UTF-8 text.
std::string_view first_columns(std::string_view text, std::size_t columns) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == columns)
            return text.substr(0, i);
    }
    return text;
}

// A path's forms from whole to shortest, each shorter than the one before: folders above
// the drive folder left out from the one nearest it upwards (the first component stays),
// then those between the drive folder and the file name as well; then all but the folder
// that holds the file, and last the file name alone.
std::vector<std::string> shortened_forms(std::string_view path, std::size_t kept,
                                         std::string_view ellipsis) {
    std::vector<std::string> forms{std::string(path)};
    const char separator = path.find('/') != std::string_view::npos ? '/' : '\\';
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = path.find(separator, from);
        parts.push_back(path.substr(from, at - from));
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    const std::size_t n = parts.size();
    if (n < 2) return forms;
    const std::size_t drive = n > kept ? n - kept : 1;
    const std::size_t file = n - 1;
    auto joined = [&](std::size_t first, std::size_t end) {
        std::string out;
        for (std::size_t i = first; i < end; ++i) {
            if (i > first) out += separator;
            out += parts[i];
        }
        return out;
    };
    auto add = [&](std::string form) {
        if (columns_of(form) < columns_of(forms.back())) forms.push_back(std::move(form));
    };
    const std::string gap = separator + std::string(ellipsis) + separator;
    for (std::size_t keep = drive - 1; keep >= 1; --keep)
        add(joined(0, keep) + gap + joined(drive, n));
    if (n >= 3 && file > drive + 1) {
        const std::string head =
            drive > 1 ? std::string(parts[0]) + gap : joined(0, drive) + separator;
        add(head + std::string(parts[drive]) + gap + std::string(parts[file]));
    }
    if (n >= 3) add(std::string(ellipsis) + separator + joined(file - 1, n));
    add(std::string(parts[file]));
    return forms;
}

struct Piece {
    std::vector<std::string> forms;  // one for words; a path's shortened forms
    std::size_t form = 0;            // the form in use
};

std::vector<Piece> pieces_of(std::string_view marked, std::string_view ellipsis) {
    std::vector<Piece> pieces;
    while (!marked.empty()) {
        const std::size_t start = marked.find(path_start);
        if (start != 0) {
            pieces.push_back({{std::string(marked.substr(0, start))}});
            if (start == std::string_view::npos) break;
            marked.remove_prefix(start);
        }
        const std::size_t end = marked.find(path_end, 2);
        const std::size_t kept = marked.size() > 1 ? static_cast<unsigned char>(marked[1]) : 0;
        const std::string_view path =
            marked.substr(2, end == std::string_view::npos ? end : end - 2);
        pieces.push_back({shortened_forms(path, kept, ellipsis)});
        if (end == std::string_view::npos) break;
        marked.remove_prefix(end + 1);
    }
    return pieces;
}

std::string joined(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& p : pieces) out += p.forms[p.form];
    return out;
}

}  // namespace

std::string marked_path(std::string_view shown_path, std::size_t kept_components) {
    std::string out(1, path_start);
    out += static_cast<char>(kept_components < 255 ? kept_components : 255);
    out.append(shown_path).push_back(path_end);
    return out;
}

std::string ReportText::whole() const { return joined(pieces_of(marked_, "")); }

namespace {

// The words of `marked` with its paths shortened, the longest one step at a time, until
// the line fits in `columns` or every path is at its shortest.
std::string with_paths_shortened(std::string_view marked, std::size_t columns,
                                 std::string_view ellipsis) {
    std::vector<Piece> pieces = pieces_of(marked, ellipsis);
    std::string line = joined(pieces);
    while (columns_of(line) > columns) {
        Piece* longest = nullptr;
        for (Piece& p : pieces) {
            if (p.form + 1 < p.forms.size() &&
                (longest == nullptr ||
                 columns_of(p.forms[p.form]) > columns_of(longest->forms[longest->form])))
                longest = &p;
        }
        if (longest == nullptr) break;
        ++longest->form;
        line = joined(pieces);
    }
    return line;
}

}  // namespace

std::string ReportText::fitted(std::size_t columns, std::string_view ellipsis) const {
    std::string line = with_paths_shortened(marked_, columns, ellipsis);
    if (columns_of(line) > columns && !brief_.empty())
        line = with_paths_shortened(brief_, columns, ellipsis);
    if (columns_of(line) <= columns) return line;
    const std::size_t room = columns > columns_of(ellipsis) ? columns - columns_of(ellipsis) : 0;
    std::string cut(first_columns(line, room));
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut + std::string(first_columns(ellipsis, columns));
}

}  // namespace relevel
