#pragma once

#include <QString>

// A multi-line edit box keeps its text with CR LF line ends; a lone CR or LF is a character of
// the line it stands in, not a line end. Its document has one block per line, so lone ones are
// held there as zero-width characters: they take no room on the line and come back unchanged.

// The document text for an edit text.
QString ShownEditText(const QString& text);
// The edit text of a document text.
QString EditTextOfShown(const QString& shown);
