// Every way of opening data ends here: ProcessFile turns one file into a document (or finds the
// document that already shows it), ProcessFolder walks a folder and opens what it recognises or
// feeds each experiment to a batch plan.
#pragma once

#include <memory>
#include <string>

#include "document/nmrdocument.h"

struct BatchPlan;

// What ProcessFile gives: a document, or the cross peaks manager, or none. A new document made
// for a host has no window and is handed over in guest; the caller gives it to the host.
struct Opened {
  NMRdocument* document = nullptr;
  std::unique_ptr<NMRdocument> guest;
  bool crossPeaksManager = false;
  explicit operator bool() const { return document || crossPeaksManager; }
};

// Opens the file or folder at path. mode 0: no failure alert from format detection and no recent
// file; mode 1: detection alerts on failure and the file joins the recent files. With a host
// the new document is made window-less for it and joins no recent files.
Opened ProcessFile(const std::string& path, int mode, NMRdocument* host = nullptr);

// Opens what a folder holds: 0, a file-system error (-43 missing, -36 unreadable), or -108 after
// the too-many-windows alert. plan is a batch plan or none.
int ProcessFolder(const std::string& folder, BatchPlan* plan = nullptr);

// doc is not none and is one of the open documents.
bool StillAlive(const NMRdocument* doc);

// "Too Many Document Windows".
void AlertTooManyWindows();

// The most documents a folder walk opens, and the most open documents compared with a new file.
inline constexpr int kMaximumFolderDocuments = 30;
inline constexpr int kMaximumComparedDocuments = 31;
