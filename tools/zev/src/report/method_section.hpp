// The report's Method section: docs/method.md, embedded when the library is built, turned into the
// report's own blocks. The Markdown it reads is the subset that page is written in: headings (#,
// ##, ###), paragraphs, bulleted items, tables of | cells | and fenced blocks; inline marks
// (`code`,
// **bold**, [text](link)) are shown as their text.
#pragma once

#include <string_view>

#include "report/report_document.hpp"

namespace zev::cli::reporting {

// docs/method.md as it was when the library was built (generated: method_text.cpp).
std::string_view methodText();

// `markdown` as a section of the report titled `title`; its own first-level heading is left out.
Section markdownSection(std::string_view markdown, const std::string &id, const std::string &title);

// The Method section: methodText() as blocks.
Section methodSection();

}  // namespace zev::cli::reporting
