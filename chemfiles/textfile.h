// Text files of 8-bit lines, on which every MOL and SD reader and writer works, and the
// device that binds such a file to a stream (TBaseStream) or to a named file opened as a
// buffered file stream. Reading takes CR, LF, CR LF and CR CR LF each as one line end and
// drops byte 26; writing ends lines with CR LF. Closing leaves a caller's stream right after
// the last character consumed, so the next record can be read from it.
//
// Failures never raise: they are kept as the file's I/O result, which IOResult reads and
// clears (0 none, 1 bad stream, 2 not found or not text, 102 not assigned, 103 to 105
// wrong mode).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/zyxsys.h"

class TBaseStream;
class TTextFile;

enum class TTextFileMode : uint8_t { fmClosed, fmInput, fmOutput, fmInOut };

// I/O results.
inline constexpr int32_t ioOk = 0;
inline constexpr int32_t ioBadStream = 1;
inline constexpr int32_t ioFileNotFound = 2;
inline constexpr int32_t ioFileNotAssigned = 102;
inline constexpr int32_t ioFileNotOpen = 103;
inline constexpr int32_t ioNotOpenForInput = 104;
inline constexpr int32_t ioNotOpenForOutput = 105;

// Text-file flags: lines end in CR LF, and a byte 26 in the buffer marks the end of file.
inline constexpr uint8_t tfCRLF = 1;

// The size of a text file's buffer. Any size of 2 or more reads the same lines.
inline constexpr int32_t TextBufSize = 4096;

// A device handler; the answer becomes the I/O result when it is not 0.
using TTextFunc = int32_t (*)(TTextFile& F);

// The text-file record: a buffer, a mode, and the four handlers of its device.
class TTextFile {
public:
  TTextFile();
  // An open file is closed (its output written), and the device freed.
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  // Open for input, for output (from the start) or for output at the end, through the
  // open handler; an open file is closed first. Failure leaves the file closed.
  void Reset() { Open(TTextFileMode::fmInput); }
  void Rewrite() { Open(TTextFileMode::fmOutput); }
  void Append() { Open(TTextFileMode::fmInOut); }
  // Writes what is buffered, then the close handler. A closed file gives result 103.
  void Close();
  // Hands buffered output to the device.
  void Flush();

  // Input only: no character left. Asked for every line: answered here while the buffer
  // holds characters.
  bool Eof() {
    return (Mode != TTextFileMode::fmInput || BufPos >= BufEnd) && EofPastBuffer();
  }
  // Input only: the characters up to the next line end (or the end of file), the line end
  // consumed.
  void ReadLine(std::string& Line);
  // The same as a view, valid until the next read: into the buffer where the line lies in
  // it whole, else into a text the file keeps (no allocation once that has grown).
  std::string_view ReadLineView();
  // Output only.
  void Write(std::string_view Text);
  void WriteLine(std::string_view Line);

  // The last failure, then cleared.
  int32_t IOResult() {
    int32_t r = InOutRes;
    InOutRes = ioOk;
    return r;
  }
  bool IsOpen() const { return Mode != TTextFileMode::fmClosed; }

  // Frees the device (closing an open file first).
  void Detach();
  // Sets the buffer size (at least 2), the flags, the name and the open handler of a
  // closed file; the file is assigned to a device by the caller.
  void Init(std::u16string_view AName, TTextFunc AOpenFunc);

  // ---- The record, filled by the device ----
  TTextFileMode Mode = TTextFileMode::fmClosed;
  uint8_t Flags = 0;
  int32_t BufSize = 0;
  int32_t BufPos = 0; // next character to read or write
  int32_t BufEnd = 0; // end of the characters read
  std::vector<char> Buffer;
  TTextFunc OpenFunc = nullptr;
  TTextFunc InOutFunc = nullptr; // fills the buffer on input, takes it on output
  TTextFunc FlushFunc = nullptr; // after every written line
  TTextFunc CloseFunc = nullptr;
  TBaseObject* UserData = nullptr; // the device; owned
  std::u16string Name;
  int32_t InOutRes = ioOk;
  // Kept for the record readers over the file (their line reader, whose line texts then
  // keep their storage from one record to the next); freed with the file.
  std::unique_ptr<TBaseObject> KeptLineReader;

private:
  std::string FLine; // a line that runs over the end of the buffer
  void Open(TTextFileMode AMode);
  void SetResult(int32_t R) {
    if (R != ioOk) InOutRes = R;
  }
  // Fills an exhausted input buffer; whether characters are there.
  bool Fill();
  // Eof with the buffer used up or the file not open for input.
  bool EofPastBuffer();
  bool CheckMode(TTextFileMode Wanted, int32_t Err);
};

// Opening modes of a named file.
enum class TTextStreamMode : uint32_t { tsmCreate = 1, tsmRead = 2, tsmReadWrite = 4 };

// The device: one text file over one stream.
class TTextFileData : public TBaseObject {
  TBX_CLASS_NAME(TTextFileData)
public:
  // Links the device to AF. Without AStream the device opens AF's name itself and owns
  // that stream.
  TTextFileData(TTextFile& AF, TBaseStream* AStream);
  // Frees an owned stream and clears AF's link.
  ~TTextFileData() override;

  // Sets AF up for this device: buffer, CR LF line ends, closed, the open handler, Name.
  void InitTextFileRec(std::u16string_view AName);
  // Installs the handlers of AF's mode and opens or takes the stream; false on failure.
  bool OpenTextStream();
  // A caller's stream is used as it is; a named file is (re)opened as a buffered file
  // stream of 32768 bytes, and for reading it must pass IsTextStream.
  bool ReopenTextStream(TTextStreamMode AMode);
  // Fills AF's buffer from the stream: its bytes as they are where none is byte 26 (the
  // line reader takes CR, LF, CR LF and CR CR LF alike), else with byte 26 dropped and
  // uniform line ends. No buffer ends inside a line end, nor after a CR whose next bytes
  // could join it, but at the stream's end.
  void ReadBuffer();
  // The stream position that belongs to AF's buffer position; -1 without stream.
  int64_t GetTextStreamPos();
  // Moves the stream to GetTextStreamPos.
  void SetTextStreamPos();

  bool ShouldFreeStream;
  TBaseStream* S = nullptr;
  // On input, the stream position after the first i characters of the buffer: each anchor
  // (i, position) holds from i on, one byte per character, up to the next anchor (a line
  // end or a dropped byte 26 breaks the run, so an anchor per line, not per character).
  std::vector<std::pair<int32_t, int64_t>> StrmAnchors;
  // The stream position after the first I characters of the buffer (I within it).
  int64_t StreamPosOfBuffer(int32_t I) const;
  TTextFile& F;

private:
  std::vector<char> FRaw; // bytes of the stream that ReadBuffer looks at
  // ReadBuffer's common case, the stream's bytes from Start (before End) as they are; false,
  // the stream at Start, where they hold byte 26.
  bool ReadBufferAsIs(int64_t Start, int64_t End);
};

// The handlers of the device.
int32_t TextDeviceOpen(TTextFile& F);
int32_t TextDeviceRead(TTextFile& F);
int32_t TextDeviceWrite(TTextFile& F);
int32_t TextDeviceClose(TTextFile& F);

// Assigns F to a caller's stream, which stays the caller's and must outlive F's use of it
// (until F is closed). False, and F untouched, for no stream or a stream whose status is
// not good. A file already assigned is closed and its device freed first.
bool AssignTextStream(TTextFile& F, TBaseStream* Stream);
// Assigns F to a named file. The name is kept whole; one the platform cannot open fails
// on opening with result 2.
bool AssignTextFileName(TTextFile& F, std::u16string_view Name);
// F's I/O result, then cleared.
inline int32_t TextIOResult(TTextFile& F) { return F.IOResult(); }
// The first min(size, 10240) bytes of the stream are all 0, 9, 10, 13, 26 or 32 and above;
// the position is kept.
bool IsTextStream(TBaseStream& Stream);
