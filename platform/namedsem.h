// Named semaphores shared by every process of one logon.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

// The longest POSIX semaphore name we make, leading "/" included.
inline constexpr size_t MaxPosixSemaphoreName = 250;

// The POSIX form of a Windows object name: "/", then the UTF-8 name with every "\" and "/"
// turned into "_". A name longer than the system allows keeps its start and ends with a
// hash of the whole name, so that different long names stay apart.
std::string PosixSemaphoreName(std::u16string_view Name);

class TNamedSemaphore {
public:
  // Opens the semaphore of that name or creates it with the counts; Valid tells whether
  // either worked. The Windows build takes the name as it stands ("Local\..." names live
  // in the logon's namespace), the native stand-in its POSIX form.
  TNamedSemaphore(const std::u16string& Name, uint32_t InitialCount, uint32_t MaximumCount);
  ~TNamedSemaphore();
  TNamedSemaphore(const TNamedSemaphore&) = delete;
  TNamedSemaphore& operator=(const TNamedSemaphore&) = delete;

  bool Valid() const;
  // Waits without a time limit; false when the wait failed.
  bool Wait();
  // Gives one count back; false when that failed (the maximum count would be passed).
  bool Release();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

} // namespace plat
