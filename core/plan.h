// A document's processing plan: the ordered list of the steps it received, their lookup, their
// property-list form (the saved document's "processing parameters") and the text report put on
// the clipboard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/planstep.h"
#include "platform/plist.h"

// Steps in the order they were added. Each step is its own allocation, so its address stays
// valid while the list grows (a spectrum's baseline polynomial points into a Polynomial step).
using Plan = std::vector<std::unique_ptr<PlanStep>>;

// The name of each kind as it is stored under "! Processing" ("Fourier Transform", ...); none
// for an unknown kind.
const char* PlanKindName(int kind);

// Appends a zeroed step of the key; null (plan unchanged) for an unknown kind or no memory.
PlanStep* AddPlanStep(Plan& plan, int32_t key);
// The last step whose key equals key, searching from the end; null when there is none.
PlanStep* GetProcess(const Plan& plan, int32_t key);

// The plan as a property-list array of dictionaries, one per step in plan order. Steps that
// carry nothing are left out: a High-Pass Filter without frequencies, a Linear Prediction without
// a range, a Polynomial of negative order, and steps of unknown kind.
PValue StoreHistory(const Plan& plan);
// A plan from such an array (none or not an array: an empty plan). dimensions is the raw data's
// number of dimensions (room is made for six steps per dimension). A dictionary of an unknown
// kind, without a required key, with a value of the wrong type or out of the range of its field,
// or with a dimension other than 1 to 3 is skipped.
Plan RestoreHistory(const PValue* array, int dimensions);

// Appends size bytes of piece to a growable text.
void LinkText(std::string& text, const char* piece, size_t size);
inline void LinkText(std::string& text, std::string_view piece) { LinkText(text, piece.data(), piece.size()); }

// The text report of the plan (lines end with a carriage return). performed is the document's
// performed-processing word: it decides which dimension-bound operations are reported.
std::string ProcessingReport(const Plan& plan, uint32_t performed);
// Puts the report on the clipboard as UTF-8 text and plays "Ping"; a clipboard that cannot be
// cleared ends it silently.
void CopyProcessing(const Plan& plan, uint32_t performed);
