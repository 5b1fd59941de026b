/*
 * Writes the roff manual page. The command part comes from running RunCli with --help and keeping
 * the lines before the first operation; those lines feed both SYNOPSIS and COMMANDS. The
 * operations are written from the operation table and the save parameters from ParamsPagesHelp, so
 * they match --help. Every piece of text passes through Roff so that roff prints it literally.
 */
#include "cli/man_page.h"

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/params_help.h"
#include "processing/operation_table.h"

#ifndef PICTAVO_VERSION
// Used when the build defines no version; it is pasted into the .TH line and the version string.
#define PICTAVO_VERSION "unknown"
#endif

namespace pictavo {

namespace {

// Text as roff reads it literally: backslashes and dashes escaped, and no line that
// starts like a request.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    // "\e" prints a backslash in roff, and "\-" prints a real minus sign that can be copied into a
    // shell.
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // A line starting with '.' or the apostrophe would be read as a request; the zero-width "\&"
  // prevents that.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  // A line that is empty or all spaces gives an empty string.
  return first == std::string::npos ? std::string() : line.substr(first);
}

// This gives npos for a blank line, but WriteCommands skips blank lines before calling it.
std::size_t Indent(const std::string& line) { return line.find_first_not_of(' '); }

// The command part of --help: the lines before the first operation, which come from the
// operation table and are written from it below.
std::vector<std::string> CommandLines() {
  std::ostringstream help, ignored;
  std::vector<std::string> args{"--help"};
  // The help text goes to the first stream; anything written to the error stream is discarded.
  RunCli(args, help, ignored);
  // This assumes the operation table is not empty.
  const std::string firstOperation = "  " + std::string(Operations().front().Option);
  std::vector<std::string> lines;
  std::istringstream in(help.str());
  for (std::string line; std::getline(in, line);) {
    // rfind(x, 0) == 0 tests "starts with"; the second test catches an operation whose help line
    // is the option alone.
    if (line.rfind(firstOperation + " ", 0) == 0 || line == firstOperation) break;
    lines.push_back(line);
  }
  return lines;
}

bool IsCommand(const std::string& line) { return line.rfind("  pictavo-cli", 0) == 0; }

void WriteSynopsis(std::ostream& out, const std::vector<std::string>& lines) {
  out << ".SH SYNOPSIS\n.nf\n";
  for (const std::string& line : lines)
    if (IsCommand(line)) out << "\\fBpictavo\\-cli\\fR" << Roff(Trimmed(line).substr(11)) << "\n";
  out << ".fi\n";
}

// "  --option ARG   what it does": the option as the tag, the rest as its paragraph.
void WriteOption(std::ostream& out, const std::string& line) {
  const std::string text = Trimmed(line);
  // Two spaces split the option from its description; with no gap, substr(0, npos) makes the whole
  // text the tag.
  const std::size_t gap = text.find("  ");
  out << ".TP\n.B " << Roff(text.substr(0, gap)) << "\n";
  if (gap != std::string::npos) out << Roff(Trimmed(text.substr(gap))) << "\n";
}

void WriteCommands(std::ostream& out, const std::vector<std::string>& lines) {
  out << ".SH COMMANDS\n";
  for (const std::string& line : lines) {
    const std::string text = Trimmed(line);
    if (text.empty() || text == "Usage:") continue;
    // The order matters: command lines first, then options indented two spaces and starting with
    // '-', then unindented headings, and anything else as continuation text.
    if (IsCommand(line))
      out << ".TP\n.B " << Roff(text) << "\n";
    else if (Indent(line) == 2 && text[0] == '-')
      WriteOption(out, line);
    else if (Indent(line) == 0)
      out << ".PP\n.B " << Roff(text) << "\n";
    else
      out << Roff(text) << "\n";
  }
}

void WriteOperations(std::ostream& out) {
  out << ".SH OPERATIONS\n"
         "Options of \\fBconvert\\fR that change the picture, run in the order given.\n";
  for (const TOperation& op : Operations()) {
    out << ".TP\n\\fB" << Roff(op.Option) << "\\fR";
    // ArgName is optional; when it is set it is printed in italics after the option.
    if (op.ArgName) out << " \\fI" << Roff(op.ArgName) << "\\fR";
    out << "\n" << Roff(op.Help) << "\n";
  }
}

void WriteParameters(std::ostream& out) {
  out << ".SH SAVE PARAMETERS\n"
         "Set with \\fB\\-\\-param\\fR \\fIFIELD\\fR=\\fIVALUE\\fR, as the parameters dialog offers them.\n";
  for (const TParamsHelpPage& page : ParamsPagesHelp()) {
    // ".PD 0" removes paragraph spacing for the page's controls, and the ".PD" after them restores
    // it.
    out << ".SS " << Roff(page.Caption) << "\n.PD 0\n";  // one control a line, no gaps
    for (const std::string& control : page.Controls) {
      std::istringstream parts(control);
      std::string part;
      // The first line of a control is its tag; the further lines that ChoiceLine produces become
      // indented line breaks below it.
      std::getline(parts, part);
      out << ".IP\n" << Roff(part) << "\n";
      while (std::getline(parts, part)) out << ".br\n\\ \\ " << Roff(Trimmed(part)) << "\n";
    }
    out << ".PD\n";
  }
}

}  // namespace

int PrintManPage(std::ostream& out) {
  const std::vector<std::string> commands = CommandLines();
  // PICTAVO_VERSION is a string literal, so it joins the header text at compile time.
  out << ".TH PICTAVO\\-CLI 1 \"\" \"pictavo\\-cli " PICTAVO_VERSION "\" \"User Commands\"\n"
         ".SH NAME\n"
         "pictavo\\-cli \\- read, convert, process and scan pictures from scripts\n";
  WriteSynopsis(out, commands);
  out << ".SH DESCRIPTION\n"
         "\\fBpictavo\\-cli\\fR runs the image engine of Vantir Pictavo without a window. It reads\n"
         "TIFF, JPEG, PNG, GIF, Windows bitmaps, icons, cursors, PCX, Targa, the portable anymaps\n"
         "and Windows metafiles, and writes all of these but icons, cursors and metafiles.\n";
  WriteCommands(out, commands);
  WriteOperations(out);
  WriteParameters(out);
  out << ".SH EXIT STATUS\n"
         "0 on success; 1 when a file could not be read, processed or written, with one line on\n"
         "standard error naming the file and the reason; 2 for a command line that is not\n"
         "understood. A failed save leaves any existing output file untouched.\n"
         ".SH EXAMPLES\n"
         ".nf\n"
         "pictavo\\-cli info scan.tif\n"
         "pictavo\\-cli convert scan.tif scan.png\n"
         "pictavo\\-cli convert photo.jpg small.jpg \\-\\-resample 800x\\-1:lanczos3 \\-\\-param JpegQuality=85\n"
         "pictavo\\-cli thumbnail page.pcx page.png 256\n"
         ".fi\n";
  return 0;
}

}  // namespace pictavo
