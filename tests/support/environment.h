// An environment variable a test changes for a while, put back as it was however the test
// ends (a failed assertion returns early).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

// The variable Name as it stands when the object is made, put back (or unset again) when
// it ends. With a Value, set to it meanwhile (unset for none); without, left for the
// test to change as it goes.
class TEnvironment {
 public:
  explicit TEnvironment(const char* Name) : name_(Name) {
    if (const char* old = std::getenv(Name)) old_ = old;
  }
  TEnvironment(const char* Name, const std::optional<std::string>& Value) : TEnvironment(Name) {
    if (Value) ::setenv(Name, Value->c_str(), 1);
    else ::unsetenv(Name);
  }
  ~TEnvironment() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace testsupport
