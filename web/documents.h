#pragma once
// The documents the server shows beside the page, compiled in from the very files the
// manuals are, so that no figure is copied: the model's accuracy table
// (validation/deviations.csv, which the validation computes and a test compares with the
// manuals), served as GET /api/accuracy, and the model manual (docs/model.md: its regions
// of the equations and its accuracy), served as GET /docs/model.md.

#include <string_view>

namespace karventolumis::web {

// validation/deviations.csv as it was when the server was built.
std::string_view accuracy_table_csv();

// docs/model.md as it was when the server was built (Markdown).
std::string_view model_manual_markdown();

}  // namespace karventolumis::web
