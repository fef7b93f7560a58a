// The password of an enciphered book typed into its dialog, as the user types it, for the
// programs that start such a book as a fresh process.
#pragma once

#include "platform/win/input.h"
#include "platform/win/winuser.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

// The twelve digits typed into the password dialog whenever its loop waits; with
// AnswerMessages, each wait after them answered with Enter (a message's default button),
// until the idle handler is set anew.
inline void AnswerPassword(const std::string& digits, bool AnswerMessages = false) {
  auto steps = std::make_shared<std::deque<std::function<void()>>>();
  for (size_t i = 0; i + 4 <= digits.size(); i += 4) {
    std::u16string group(digits.begin() + static_cast<long>(i), digits.begin() + static_cast<long>(i) + 4);
    steps->push_back([group] { InjectText(group); });
  }
  steps->push_back([] {
    InjectKey(VK_RETURN, true);
    InjectKey(VK_RETURN, false);
  });
  SetIdleHandler([steps, AnswerMessages] {
    if (steps->empty() && AnswerMessages) {
      InjectKey(VK_RETURN, true);
      InjectKey(VK_RETURN, false);
      return true;
    }
    if (steps->empty()) return false;
    auto step = steps->front();
    steps->pop_front();
    step();
    return true;
  });
}
