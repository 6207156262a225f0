/*
 * A Prompts implementation for tests that replays queued answers and records every request it
 * gets. Message prompts are matched in order against the `expected` deque, while file, folder and
 * password prompts each take the front of their own answer queue. Whatever is still expected when
 * the object is destroyed is reported as a failure, so it should live exactly as long as the code
 * it answers for.
 */
#pragma once
// Scripted answers for the prompts interface. Each expected prompt names its
// exact text (and optionally caption and buttons) and the answer to give; a
// prompt that was not expected fails the test and answers Cancel/No.

#include "platform/Prompts.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

class FakePrompts : public Prompts {
public:
    // One scripted message prompt. The optional fields are checked only when they are set, so a
    // test can pin down as much or as little as it needs.
    struct Expect {
        QString text;
        MsgButton answer = MsgButton::Ok;
        std::optional<QString> caption;
        std::optional<MsgButtons> buttons;
        std::optional<MsgButton> defaultButton;
    };

    // Every expectation left over means the code under test showed fewer prompts than scripted;
    // each one is reported separately.
    ~FakePrompts() override {
        for (const auto &e : expected)
            ADD_FAILURE() << "expected prompt never shown: " << e.text.toStdString();
    }

    // Returns *this so expectations can be chained in the order the prompts should appear;
    // caption, buttons and default button go unchecked.
    FakePrompts &expect(const QString &text, MsgButton answer = MsgButton::Ok) {
        expected.push_back({text, answer, std::nullopt, std::nullopt, std::nullopt});
        return *this;
    }
    FakePrompts &expectFull(const Expect &e) {
        expected.push_back(e);
        return *this;
    }

    // The request is recorded and `onMessage` runs before any matching, so even an unexpected
    // prompt leaves a trace in `shown` and reaches the hook.
    MsgButton message(const MessageRequest &req) override {
        shown.push_back(req);
        if (onMessage)
            onMessage(req);
        if (expected.empty()) {
            ADD_FAILURE() << "unexpected prompt: " << req.text.toStdString();
            return fallback(req.buttons);
        }
        // The front entry is copied before it is popped, because `e` is used after the deque no
        // longer holds it.
        Expect e = expected.front();
        expected.pop_front();
        // Compared as std::string so that a mismatch prints both texts readably.
        EXPECT_EQ(req.text.toStdString(), e.text.toStdString());
        if (e.caption) {
            EXPECT_EQ(req.caption.toStdString(), e.caption->toStdString());
        }
        if (e.buttons) {
            // The button enums are compared as int so the values print on a mismatch.
            EXPECT_EQ(int(req.buttons), int(*e.buttons));
        }
        if (e.defaultButton) {
            EXPECT_EQ(int(req.defaultButton), int(*e.defaultButton));
        }
        return e.answer;
    }

    std::optional<QString> openFile(const FileRequest &req) override {
        fileRequests.push_back(req);
        return takeAnswer(fileAnswers, "openFile");
    }
    std::optional<QString> saveFile(const FileRequest &req) override {
        fileRequests.push_back(req);
        return takeAnswer(fileAnswers, "saveFile");
    }
    std::optional<QString> chooseFolder(const QString &caption, const QString &start,
                                        const QString &prompt, bool allowNewFolder) override {
        folderRequests.push_back({caption, start, prompt, allowNewFolder});
        return takeAnswer(folderAnswers, "chooseFolder");
    }
    std::optional<QString> password(const QString &caption, const QString &) override {
        passwordCaptions.push_back(caption);
        return takeAnswer(passwordAnswers, "password");
    }

    // Runs as each message box comes up (to look at the screen behind it).
    std::function<void(const MessageRequest &)> onMessage;
    // Checked front to back; `message` consumes one entry per prompt shown.
    std::deque<Expect> expected;
    std::vector<MessageRequest> shown;
    std::vector<FileRequest> fileRequests;
    struct FolderRequest {
        QString caption, start, prompt;
        bool allowNewFolder = false;
    };
    std::vector<FolderRequest> folderRequests;
    // Each queue holds optionals, so a queued std::nullopt answers a dialog with no value.
    std::deque<std::optional<QString>> fileAnswers, folderAnswers, passwordAnswers;
    std::vector<QString> passwordCaptions;

private:
    // Picks the negative answer for the button set: Ok for an Ok-only box, No for Yes/No, and
    // Cancel for any other set.
    static MsgButton fallback(MsgButtons b) {
        switch (b) {
        case MsgButtons::Ok:
            return MsgButton::Ok;
        case MsgButtons::YesNo:
            return MsgButton::No;
        default:
            return MsgButton::Cancel;
        }
    }
    // On an empty queue the test fails and no value is returned; otherwise the front answer is
    // removed and given back.
    static std::optional<QString> takeAnswer(std::deque<std::optional<QString>> &q, const char *what) {
        if (q.empty()) {
            ADD_FAILURE() << "unexpected " << what;
            return std::nullopt;
        }
        auto a = q.front();
        q.pop_front();
        return a;
    }
};
