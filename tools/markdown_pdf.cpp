// Typesets a Markdown text as an A4 PDF with Qt alone: the user manual
// (pixmend.pdf) is made by the build from docs/manual.md, in the program's
// Japanese face, with a page number at the foot of every page. SVG images
// (the program's icons) are drawn sharp at the height of a line of text.
// Usage: pixmend_markdown_pdf INPUT.md OUTPUT.pdf

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <cstdio>

#include "tools/svg_image.h"

namespace {

constexpr int kResolution = 600;
constexpr double kBodyPoints = 10.0;

QString readUtf8(const QString& path, bool& ok) {
  QFile file(path);
  ok = file.open(QIODevice::ReadOnly);
  return ok ? QString::fromUtf8(file.readAll()) : QString();
}

// The document's title: its first level-one heading.
QString titleOf(const QString& markdown) {
  static const QRegularExpression heading(QStringLiteral("^# +(.+)$"),
                                          QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = heading.match(markdown);
  return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// Tables get room around their cells and thin collapsed rules, which the
// Markdown reader leaves out. Lengths of a text frame are in pixels at 96
// per inch; the layout scales them to the PDF's resolution.
void openUpTables(QTextDocument& document) {
  for (QTextFrame* frame : document.rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (table == nullptr) continue;
    QTextTableFormat format = table->format();
    format.setCellPadding(3);
    format.setCellSpacing(0);
    format.setBorder(1);
    format.setBorderCollapse(true);
    format.setBorderBrush(QColor(0x80, 0x80, 0x80));
    table->setFormat(format);
  }
}

// Draws each SVG image that the text names (relative to the Markdown file's
// folder) at a high resolution and shows it as large as a line of text;
// false, naming the file, when one cannot be read.
bool placeSvgImages(QTextDocument& document, const QDir& folder) {
  constexpr int kDrawnPixels = 128;
  constexpr double kShownPixels = 16;  // at 96 per inch, as text frames measure
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat image = fragment.charFormat().toImageFormat();
      if (!image.name().endsWith(QStringLiteral(".svg"))) continue;
      const QString path = folder.filePath(image.name());
      const QImage drawn = pixmend::tools::drawSvg(path, kDrawnPixels);
      if (drawn.isNull()) {
        std::fprintf(stderr, "pixmend_markdown_pdf: cannot read %s\n", qPrintable(path));
        return false;
      }
      document.addResource(QTextDocument::ImageResource, QUrl(image.name()), drawn);
      image.setWidth(kShownPixels);
      image.setHeight(kShownPixels);
      image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
      QTextCursor cursor(&document);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(image);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A build step: no display is needed or wanted.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fputs("usage: pixmend_markdown_pdf INPUT.md OUTPUT.pdf\n", stderr);
    return 2;
  }
  bool ok = false;
  const QString markdown = readUtf8(QString::fromLocal8Bit(argv[1]), ok);
  if (!ok) {
    std::fprintf(stderr, "pixmend_markdown_pdf: cannot read %s\n", argv[1]);
    return 1;
  }

  QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
  pdf.setResolution(kResolution);
  pdf.setTitle(titleOf(markdown));
  pdf.setCreator(QStringLiteral("Pixmend"));
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                QMarginsF(20, 18, 20, 14), QPageLayout::Millimeter));
  const QRect body = pdf.pageLayout().paintRectPixels(kResolution);

  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(kBodyPoints);
  QTextDocument document;
  document.documentLayout()->setPaintDevice(&pdf);
  document.setDefaultFont(font);
  document.setDefaultStyleSheet(QStringLiteral("code { font-family: 'Noto Sans Mono CJK JP'; }"));
  document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
  openUpTables(document);
  if (!placeSvgImages(document, QFileInfo(QString::fromLocal8Bit(argv[1])).dir())) return 1;
  // The foot of each page keeps two lines' height for the page number.
  const QFontMetricsF metrics(font, &pdf);
  const double footer = 2 * metrics.height();
  document.setPageSize(QSizeF(body.width(), body.height() - footer));
  const double pageHeight = document.pageSize().height();
  const int pages = document.pageCount();

  QPainter painter;
  if (!painter.begin(&pdf)) {
    std::fprintf(stderr, "pixmend_markdown_pdf: cannot write %s\n", argv[2]);
    return 1;
  }
  for (int page = 0; page < pages; ++page) {
    if (page > 0) pdf.newPage();
    painter.save();
    const QRectF view(0, page * pageHeight, body.width(), pageHeight);
    painter.translate(0, -view.top());
    document.drawContents(&painter, view);
    painter.restore();
    painter.setFont(font);
    painter.drawText(QRectF(0, body.height() - metrics.height(), body.width(), metrics.height()),
                     Qt::AlignCenter, QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
  }
  painter.end();
  return 0;
}
