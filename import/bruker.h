// The Bruker importer's pieces: the one-pass scan of a JCAMP-style acquisition parameter file,
// the digital-filter delay, the nucleus, the arrayed-series test of a pulse program, and the
// processed-data strip and stored phase of a processing parameter file. BrukerFile itself is
// declared with the other importers (import/importers.h).
#pragma once

#include <string>
#include <string_view>

#include "core/spectrum.h"
#include "import/fid.h"

// BrukerFile(path, 1) of an experiment folder whose direct-dimension parameters are the text
// given, in place of its "acqus" file (which need not exist).
std::unique_ptr<FID> BrukerFileWithParameters(const std::string& path, const std::string& acqus);

// What one scan of an acquisition parameter file ("acqus", "acqu2s", ...) found. A key that is
// absent, out of order or whose value does not read keeps the default here.
struct BrukerParameters {
  int AQ_mod = 0;      // acquisition mode of the direct dimension
  int BYTORDA = -1;    // byte order of the FID: 0 little-endian, 1 big-endian, -1 not stated
  int DECIM = 0;       // decimation factor
  int DSPFVS = 0;      // digital filter version
  int DTYPA = -1;      // sample type of the FID: 0 32-bit integers, 2 64-bit floats, -1 not stated
  int FnMODE = 0;      // quadrature scheme of an indirect dimension
  double GRPDLY = 0;   // group delay, points
  std::string NUC1;    // nucleus, "<13C>"
  std::string NUCLEUS; // nucleus when NUC1 is "<off>"
  double O1 = 0;       // carrier offset, Hz
  std::string PULPROG; // pulse program name, "<zg30>"
  double SFO1 = 0;     // spectrometer frequency, MHz
  std::string SOLVENT; // first file only
  double SW = 0;       // spectral width, ppm
  int TD = 0;          // stored points (direct: real + imaginary values; indirect: rows)
  double TE = 0;       // temperature, kelvin; first file only
  bool TDfound = false;
  // The scan went through every key; false when the text ran out of lines first.
  bool complete = false;
};

// One forward pass over the keys in sorted order (the order Bruker writes them). The line
// separator is the character before the first "##$AQ_mod=" (else before the first "##$"), so
// LF, CRLF and CR files all read. The solvent, temperature and the FID's sample type and byte
// order are looked for only in the first (direct-dimension) file.
BrukerParameters ScanAcquisitionParameters(std::string_view text, bool firstFile);

// Digital-filter delay in points (positive; the frame's time shift is its negative): GRPDLY for
// filter versions above 19, the delay tables for versions 10 to 15 with DECIM 2 to 2048, else 0.
double DigitalFilterDelay(int DSPFVS, int DECIM, double GRPDLY);

// A frame value computed from parameters: 0 when garbage left no finite float.
float FiniteFrameValue(double v);

// Nucleus text ("<13C>", "<29Si>") into the frame's mass, atom and lower letter.
void ParseNucleus(std::string_view nucleus, NMRFrame& frame);

// Whether a "ser" file is an arrayed series of 1D spectra, from its pulse program text: between
// "go=2" and "exit", a variable-list increment (ivc, ivd) marks an array, an increment of a
// delay or pulse (id0, in0, ip0, iu0, rd0, rp0, dd0) a true 2D.
bool IsArrayedSeries(std::string_view pulseProgram);

// Applies the processed-data strip of a processing parameter file ("##$SI=", "##$STSI=",
// "##$STSR=", "##$SW_p=") to a frame.
void Stripe(std::string_view text, NMRFrame& frame);
// The storage of processed data ("1r", "2rr", "3rrr") from the processing parameter files in
// its folder ("procs" for the direct dimension, "proc2s" and "proc3s" for the others): the
// sub-matrix edges ("##$XDIM=" after "##$SI=") and the intensity exponent ("##$NC_proc=").
void ReadProcessedLayout(FID& fid);
// Reads the stored phase ("##$PHC0=", "##$PHC1=", degrees) into the frame (radians, opposite
// sign).
void ExtractPhase(std::string_view text, NMRFrame& frame);

// The base frequency of an acquisition parameter file ("##$BF1=", MHz), 0 when absent.
double BaseFrequency(std::string_view acquisitionText);
// The spectral reference the user set: "##$SF=" (MHz) of a processing parameter file, 0 when
// absent (SR = SF - BF).
double SpectralReference(std::string_view processingText);
// Places the axis of a frame from its carrier (O1 Hz above the base frequency BF, SW ppm of SFO1)
// in ppm of the reference frequency: SF when given, else BF. The carrier lies O1 + (BF - SF) x 1e6
// Hz above the reference and the width stays SW x SFO1 Hz, so `MHz` becomes the reference and
// ppm = Hz / reference, as on the vendor's processed axis. Without a base frequency the frame keeps
// its place in ppm of SFO1.
void PlaceOnReference(const BrukerParameters& p, double BF, double SF, NMRFrame& frame);
