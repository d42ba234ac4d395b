#pragma once
// One QApplication for a whole Qt test program: including this header in
// one of the program's test files registers it with GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

namespace qm::test {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "quillmar-tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

 private:
  QApplication* app_ = nullptr;
};

inline const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace qm::test
