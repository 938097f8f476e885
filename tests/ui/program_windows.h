// A fixture holding the program's two windows, the main window and the
// result window, made as the program makes them.
#pragma once

#include "tests/ui/ui_support.h"
#include "ui/ciresult.h"
#include "ui/main.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarnlok::test {

class ProgramWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // Created in the program's order: the first form is the main window.
        form = std::make_unique<TMainForm>();
        form->Create();
        resultForm = std::make_unique<TResultForm>();
        resultForm->Create();
    }
    void TearDown() override {
        resultForm.reset();
        form.reset();
    }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TResultForm> resultForm;
};

}  // namespace tarnlok::test
