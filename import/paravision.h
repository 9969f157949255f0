// The rewriting of ParaVision acquisition parameters as a Bruker "acqus" text.
#pragma once

#include <optional>
#include <string>

// The "acqp" text as "acqus": each array's first line of values on its key's line, the
// acquisition size as "##$TD=", ended by "##END", the lines sorted by their bytes. None when the
// text has no line end after its first 20 characters or no "##$ACQ_size=(".
std::optional<std::string> AcqusFromAcqp(std::string acqp);
