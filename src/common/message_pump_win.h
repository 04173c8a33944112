#pragma once
// Long work on a window thread (a copy or a save of a long list) keeps the program's
// windows answering: every so often it hands out the messages that are waiting, as the
// main loop would.
#include <cstdint>

namespace pd {

class PacedPump {
 public:
  // Between two rounds of handing out: short enough that a click is answered at once,
  // long enough that the work goes on at nearly its own speed.
  static constexpr std::uint64_t kIntervalMs = 50;

  // Hands out what waits when a round is due (the first call always); false once the
  // program is to end (WM_QUIT, which is put back for the main loop).
  bool Pace();

 private:
  std::uint64_t last_ = 0;
  bool started_ = false;
  bool quit_ = false;
};

}  // namespace pd
