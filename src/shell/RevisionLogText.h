#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace quarnel {

// The dated change log, as one text with CR LF line ends, and the character ranges
// [start, end) of its bold parts (the dates), counted in that text.
struct RevisionLogContent
{
    QString text;
    std::vector<std::pair<int, int>> boldRanges;
};

RevisionLogContent BuildRevisionLogText();

// Position in a document made from the text with every CR LF as a single line break.
int DocumentPosition(const QString& crlfText, int position);

} // namespace quarnel
