// Velmar HTML Compressor: the compression engine.
//
// Naming: the class carries a T prefix (THTMLCompressor), the fields behind
// its options an F prefix (FSimpleTags), and each option X is read with X()
// and written with SetX(). Everything else follows Google style.
//
// THTMLCompressor holds one HTML document as a block of bytes, rewrites it
// with a fixed sequence of lexical passes and writes the result out. It is
// used through three calls, in this order:
//
//   velmar::THTMLCompressor compressor;         // all seven options on
//   if (!compressor.LoadFromFile("page.html")) ...;
//   compressor.Compress();
//   if (!compressor.SaveToFile("page.min.html")) ...;
//
// The document is bytes, never characters: no character set is assumed,
// nothing is decoded, line ends are kept as they are. Letter case is ignored
// only for the ASCII letters A to Z.
//
// OPTIONS (each one is True after construction)
//
//   InvCommas  (True)  Attribute quote pass, run before everything else:
//                      drops the double quotes around an attribute value
//                      where a browser reads the unquoted value the same,
//                      <a href="x.htm"> -> <a href=x.htm>. Never inside
//                      script, style, textarea, title, xmp, iframe, noembed
//                      or noframes, nor in a tag that holds a single quote.
//   AllReturns (True)  Removes line breaks: CR CR and LF LF are collapsed,
//                      then CR LF, CR and LF are deleted where they touch a
//                      blank, another line break, an end of the text, or
//                      the tag of a block element (<p>, </div>, <br>, ...).
//                      A line break stays where removing it would join two
//                      words, also across inline tags like <a> or <code>.
//   Returns    (True)  Only when AllReturns is off: collapses runs of CR and
//                      runs of LF to one.
//   Spaces     (True)  Collapses runs of blanks (byte 32) to one blank and
//                      drops a blank in front of a ">" that ends a tag.
//   SimpleTags (True)  Shortens <strong>, <em>, <strike> and their end tags
//                      to <b>, <i>, <s> and their end tags; a start tag keeps
//                      its attributes (<em class=x> -> <i class=x>).
//   Center     (True)  Rewrites <p align=center>...</p> (also with the value
//                      in double quotes) as <center>...</center>.
//   Webbots    (True)  With AllReturns or Returns on, removes webbot comment
//                      tags, "<!--webbot" through the next ">".
//
// EXTRAS (each one is False after construction)
//
// Rewrites beyond the seven, which run after them, in this order, each
// judging the page as the one before left it, over one
// reading of the page the seven have left (when memory runs out for that
// reading, the extras are left out and the seven's result stands):
//
//   Tidy       (False) Removes bytes that a browser's tokenizer reads past:
//                      inside tags, runs of whitespace (to their first
//                      byte), whitespace around "=", '=""' (an empty value
//                      reads as none), quotes around a value that reads
//                      the same without them, whitespace before ">" and
//                      the "/" of "/>" in HTML (in SVG and MathML it
//                      closes the element and stays); in text, runs of
//                      whitespace down to their first byte (and, before a
//                      comment or a tag, their last two), but in pre,
//                      listing, SVG and MathML.
//                      <a  href = "x"  title="" /> becomes <a href=x title>.
//   EndTags    (False) Removes end tags that a browser's parser reads the
//                      same without: </li> before <li> or </ul>, </dt> and
//                      </dd> before <dt> or <dd>, </p> before the start of
//                      a block that closes it (<div>, <ul>, <h2>, ...; <table>
//                      only where the doctype rules quirks mode out) or the
//                      end of the block it is in, </td> and </th> before a
//                      cell, a row or </tr>, </tr> before a row or
//                      </table>, </option> before <option>, and </body> and
//                      </html> at the end. Only where the next tag follows
//                      right after, and, for </li>, </dt>, </dd>, </p> and
//                      </option>, where nothing but text and phrasing tags
//                      (a, b, span, img, ...) lies since the element's
//                      start tag, so that the element is surely the one
//                      open; never in SVG, MathML or a template.
//   Comments   (False) Removes comments, "<!-- ... -->", except those that
//                      something reads: conditional comments ("<!--[if IE]>",
//                      anything holding "[endif]"), server-side includes
//                      ("<!--#include ...-->"), comments that begin "!",
//                      FrontPage webbot comments (the Webbots option's) and
//                      Knockout's "<!-- ko -->". Never text inside script,
//                      style or textarea; and a comment stays where the text
//                      either side would meet as a tag or a character
//                      reference (a<<!-- -->b, &amp<!-- -->;), in a table's
//                      text that the browser moves out of the table, between
//                      <pre> and a line break (<pre><!-- -->\n: the line
//                      break would be the pre's first, which is dropped), and
//                      where its going would change the encoding that a
//                      browser finds in the first 1,024 bytes.
//   References (False) Writes the character references &amp; &lt; &gt;
//                      &quot; &apos; (also &AMP; &LT; &GT; &QUOT;) and the
//                      numeric ones for the same five characters (&#39;,
//                      &#x3C;) as the character, in text between tags:
//                      a &lt; b -> a < b. Never in attribute values,
//                      comments, or script, style, title, textarea and the
//                      other elements whose content is text; and a
//                      reference stays where the character would begin
//                      something else: "&" before a letter, a digit or "#",
//                      "<" before a letter, "/", "!" or "?". As for
//                      Comments, the first 1,024 bytes keep their encoding.
//   Defaults   (False) Removes attributes that say what a browser assumes
//                      without them: a script's type when it is a
//                      JavaScript type (text/javascript, application/
//                      javascript, ...; not "module") and the script has no
//                      language attribute, type=text/css on a style or a
//                      link, method=get on a form. Only in HTML (not in
//                      SVG), only the one attribute of its name in the tag,
//                      never a value written with a character reference. A
//                      style sheet's selector such as script[type] would see
//                      the difference; a browser's reading does not.
//   MetaCharset (False) Writes <meta http-equiv="Content-Type"
//                      content="text/html; charset=X"> as <meta charset=X>,
//                      which every browser reads as the same encoding: only
//                      where those are the tag's only two attributes and X
//                      is letters, digits, "-", "_", "." and ":". As for
//                      Comments, the first 1,024 bytes keep their encoding.
//
// A page whose encoding is not ASCII-compatible (UTF-16 or UTF-32, by its
// byte-order mark, its zero bytes or its <meta charset>; ISO-2022) is left
// unchanged, since a blank or a quote may be half of a character there;
// UnchangedReason() then says why. See encoding/PageEncoding.h. So is a
// page that declares no encoding in its first 1,024 bytes, where the
// rewrites would bring a <meta charset> into them: a browser would decode
// it otherwise.
//
// The line-break and blank passes leave pre and textarea elements alone;
// all passes but the line-break collapsing leave script elements alone; no
// pass but the quote pass changes a quoted attribute value. The
// passes run in the order of the list above; the centred paragraph pass sees
// the text that all others have left.
//
// ERRORS
//
// The file operations never throw: they return True on success. Their
// std::error_code overloads, as in std::filesystem, also give the system's
// reason for a failure. Compress rewrites the document where it lies; it
// allocates only the page's outline (a few bytes for each comment, script
// or other span the passes leave whole), before it changes anything, and
// throws std::bad_alloc, with the document as it was, when that fails.
//
// SAVING
//
// SaveToFile never leaves a half-written file: it writes a temporary file in
// the target's folder, flushes it to disk and renames it over the target.
// The temporary file has its final permission bits before its first byte,
// and on Linux no name until just before the rename. On failure the old
// target is untouched and the temporary file is gone. A replaced target
// keeps its permission bits and, where the process may, its owner. A new
// target gets the permission bits of the file loaded with LoadFromFile, as
// far as the umask allows them (as cp gives a copy its source's bits), so
// that a private page never becomes readable by more users than it was;
// after any other load, what the umask leaves of rw-rw-rw-. A
// symbolic link is followed to the file it names (created if missing); a
// FIFO or a character device, such as /dev/null, is written to as a
// stream. Source and target may be the same file.

#ifndef VELMAR_ENGINE_HTMLCOMPRESSOR_H_
#define VELMAR_ENGINE_HTMLCOMPRESSOR_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "ByteBlock.h"
#include "FileIo.h"

namespace velmar {

struct WorkingState;

class THTMLCompressor {
 public:
  // State New: no document, all seven options on.
  THTMLCompressor() = default;
  virtual ~THTMLCompressor() = default;

  THTMLCompressor(const THTMLCompressor&) = delete;
  THTMLCompressor& operator=(const THTMLCompressor&) = delete;

  // Reads the whole file into the component (state Loaded). The source is
  // opened for reading only and shared with other readers and writers; an
  // empty file loads too. On failure (missing, a directory, unreadable, too
  // large for memory, an empty name) the component is left empty: no
  // document, Compress does nothing and SaveToFile fails.
  [[nodiscard]] bool LoadFromFile(const std::filesystem::path& file_name);
  [[nodiscard]] bool LoadFromFile(const std::filesystem::path& file_name,
                                  std::error_code& error) noexcept;

  // The same for bytes held in memory (standard input, tests). Fails only
  // when memory runs out, leaving the component empty.
  [[nodiscard]] bool LoadFromMemory(std::span<const char> bytes) noexcept;
  // Takes over a block read elsewhere (a folder's file), without a copy.
  void LoadFromBlock(ByteBlock&& bytes) noexcept;

  // Runs the passes that the options select over the loaded document and
  // keeps the result in its place (state Compressed). Does nothing when no
  // document is loaded or when it has been compressed already: to compress
  // again, load again. Time is linear in the document's size. Throws
  // std::bad_alloc, changing nothing, when memory runs out.
  virtual void Compress();

  // Writes the current document: the result after Compress, otherwise the
  // loaded bytes. Fails only when no load has succeeded or when the file
  // cannot be written; see SAVING above.
  [[nodiscard]] bool SaveToFile(const std::filesystem::path& file_name);
  [[nodiscard]] bool SaveToFile(const std::filesystem::path& file_name,
                                std::error_code& error) noexcept;
  // With the file's permission bits, or the name itself replaced rather than
  // a link followed or a FIFO written to (see FileIo.h). Unless `options`
  // says otherwise, a new file gets the loaded file's bits as above.
  [[nodiscard]] bool SaveToFile(const std::filesystem::path& file_name,
                                const fileio::WriteOptions& options,
                                std::error_code& error) noexcept;

  // The current document (empty in state New). The view is valid until the
  // next Load or Compress.
  std::string_view Document() const noexcept;
  // True once a load has succeeded and no later load has failed.
  bool HasDocument() const noexcept { return FLoaded; }
  // True once Compress has stored a result for the loaded document.
  bool Compressed() const noexcept { return FCompressed; }
  // Why Compress left the document as it was loaded ("UTF-16 page"), or
  // empty.
  std::string_view UnchangedReason() const noexcept { return FUnchangedReason; }
  // Byte count of the loaded document, and of the result (0 until Compress).
  std::int64_t Size() const noexcept { return FSize; }
  std::int64_t CompressedSize() const noexcept { return FCompressedSize; }

  bool SimpleTags() const noexcept { return FSimpleTags; }
  void SetSimpleTags(bool value) noexcept { FSimpleTags = value; }
  bool Center() const noexcept { return FCenter; }
  void SetCenter(bool value) noexcept { FCenter = value; }
  bool InvCommas() const noexcept { return FInvCommas; }
  void SetInvCommas(bool value) noexcept { FInvCommas = value; }
  bool Spaces() const noexcept { return FSpaces; }
  void SetSpaces(bool value) noexcept { FSpaces = value; }
  bool Returns() const noexcept { return FReturns; }
  void SetReturns(bool value) noexcept { FReturns = value; }
  bool AllReturns() const noexcept { return FAllReturns; }
  void SetAllReturns(bool value) noexcept { FAllReturns = value; }
  bool Webbots() const noexcept { return FWebbots; }
  void SetWebbots(bool value) noexcept { FWebbots = value; }
  // The extras (off after construction).
  bool Comments() const noexcept { return FComments; }
  void SetComments(bool value) noexcept { FComments = value; }
  bool References() const noexcept { return FReferences; }
  void SetReferences(bool value) noexcept { FReferences = value; }
  bool Defaults() const noexcept { return FDefaults; }
  void SetDefaults(bool value) noexcept { FDefaults = value; }
  bool MetaCharset() const noexcept { return FMetaCharset; }
  void SetMetaCharset(bool value) noexcept { FMetaCharset = value; }
  bool Tidy() const noexcept { return FTidy; }
  void SetTidy(bool value) noexcept { FTidy = value; }
  bool EndTags() const noexcept { return FEndTags; }
  void SetEndTags(bool value) noexcept { FEndTags = value; }

 private:
  // Back to state New, options aside.
  void Clear() noexcept;
  // The passes that the seven options select, in their fixed order.
  void RunPasses(WorkingState& state) const;
  // The extras the options select, after the seven, once their reading
  // has gone.
  void RunExtras(WorkingState& state) const;

  // The document block: FSize bytes after a load, FCompressedSize bytes
  // after Compress. A byte count of 0 is held as no block at all.
  ByteBlock FBuffer;
  std::int64_t FSize = 0;
  std::int64_t FCompressedSize = 0;
  bool FSimpleTags = true;
  bool FCenter = true;
  bool FInvCommas = true;
  bool FSpaces = true;
  bool FReturns = true;
  bool FAllReturns = true;
  bool FWebbots = true;
  bool FComments = false;
  bool FReferences = false;
  bool FDefaults = false;
  bool FMetaCharset = false;
  bool FTidy = false;
  bool FEndTags = false;
  bool FCompressed = false;
  std::string_view FUnchangedReason;
  // An empty document holds no block, so whether one is loaded at all is
  // kept apart from FBuffer.
  bool FLoaded = false;
  // The permission bits of the regular file last loaded, which a new
  // target gets (as far as the umask allows).
  std::optional<std::filesystem::perms> FSourcePermissions;
};

}  // namespace velmar

#endif  // VELMAR_ENGINE_HTMLCOMPRESSOR_H_
