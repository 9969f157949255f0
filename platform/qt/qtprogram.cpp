/*
 * Runs an external program to completion and converts an image file to PDF, both blocking the
 * caller until done. Failure is reported in the returned value: unset flags in the result, or an
 * empty byte vector.
 */
#include "platform/qt/qtprogram.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStringList>

#include "platform/qt/qtdrawcontext.h"

ProgramResult RunQtProcess(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs) {
  ProgramResult result;
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(args);
  // A program that reads its input meets the end of file at once instead of waiting for the time
  // limit.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(QIODevice::ReadOnly);
  // The limit applies to the start and to the run separately, so 5000 ms can add up to about 10
  // seconds.
  if (!process.waitForStarted(timeoutMs)) {
    process.kill();
    process.waitForFinished(1000);
    return result;
  }
  result.started = true;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(1000);
    return result;
  }
  const QByteArray out = process.readAllStandardOutput();
  result.output.assign(out.constData(), static_cast<size_t>(out.size()));
  // A crash leaves finished false, while a normal exit with a non-zero code counts as finished.
  result.finished = process.exitStatus() == QProcess::NormalExit;
  result.exitCode = process.exitCode();
  return result;
}

std::vector<uint8_t> QtImageFileAsPDF(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  const QImage image = reader.read();  // the first image of the file
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  PixelImage pixels;
  pixels.width = rgba.width();
  pixels.height = rgba.height();
  pixels.bytesPerRow = rgba.bytesPerLine();
  // The PixelImage shares the QImage's pixels for the time of the drawing.
  auto keep = std::make_shared<QImage>(rgba);
  // This shared_ptr points at the pixels but shares ownership of the QImage, which keeps them
  // alive as long as pixels is in use.
  pixels.pixels = std::shared_ptr<const uint8_t>(keep, keep->constBits());
  const double w = rgba.width(), h = rgba.height();
  return RenderPDF(w, h, 1, [&](DrawContext& ctx, int) { ctx.drawImage({0, 0, w, h}, pixels); });
}
