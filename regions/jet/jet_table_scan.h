#pragma once

// The rows of a table in stored order: page by page as its usage map lists them, on each page in
// the order of its row offset table. A row that no longer fitted its place was moved to another
// page and left a pointer behind (an overflow row); it is read through the pointer, in its old
// place, and skipped where it now lies. Every row is read at most once, directly or through a
// pointer, so a scan visits at most one row per row offset in the file.

#include <functional>

#include "regions/jet/jet_data_page.h"
#include "regions/jet/jet_file.h"
#include "regions/jet/jet_table_definition.h"

namespace miyoutong {

// Calls `visit` with every row: its bytes and where they lie (for a moved row, its new place);
// false from `visit` ends the scan. False, noting why, when the usage map or a page or row is
// damaged, a page was read before for another table (JetFile::MarkDataPageRead), a pointer leads
// nowhere, to another pointer, to a deleted row or to a row read before (JetFile::MarkRowRead), or
// `visit` failed.
bool ScanJetTable(JetFile& file, const JetTableDefinition& table,
                  const std::function<bool(const JetDataPage::Row&)>& visit);

}  // namespace miyoutong
