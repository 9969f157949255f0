// One peak followed across the rows of a relaxation series (the relaxation tabulator's
// "observed peaks"); the document holds the list, the tabulator fills the record.
#pragma once

#include <memory>
#include <vector>

struct ObservedPeak {};

using ObservedPeakList = std::vector<std::unique_ptr<ObservedPeak>>;
