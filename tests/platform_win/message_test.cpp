/*
 * Checks a message layer in which each window has a handler and belongs to the thread that made
 * it. A send on the window's own thread runs the handler at once; a send from another thread is
 * queued, and its sender blocks until the owner dispatches it or the window or its thread goes
 * away, which answers 0. A post is queued without waiting, and dispatch runs queued items in
 * order. The fixture's wake hook sets an auto-reset event whenever something is queued, so a test
 * can wait until a cross-thread send has arrived. MessageHold defers the chosen message numbers
 * until the last hold ends, though a dispatching wait still serves held senders.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/win/winmessage.h"
#include "platform/win/winthread.h"

namespace {

// Records one handled message and the thread that ran the handler.
struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  DWORD thread;
};

// A window on the calling thread that records what it gets and answers wParam * 2.
class RecordingWindow {
 public:
  // The handler records the running thread so tests can see where it ran. It answers wParam × 2,
  // so a send with 21 returns 42.
  RecordingWindow()
      : handle_(win::CreateMessageWindow([this](UINT msg, WPARAM w, LPARAM l) {
          received_.push_back({msg, w, l, GetCurrentThreadId()});
          return static_cast<LRESULT>(w * 2);
        })) {}
  ~RecordingWindow() { win::DestroyMessageWindow(handle_); }
  HWND handle() const { return handle_; }
  const std::vector<Received>& received() const { return received_; }

 private:
  std::vector<Received> received_;
  // received_ is declared before handle_, so the vector is constructed before the handler is
  // registered.
  HWND handle_;
};

class MessageTest : public testing::Test {
 protected:
  void SetUp() override {
    // The event is auto-reset: each successful wait consumes one signal, which is why the drain
    // loop in the hold test terminates.
    queued_ = CreateEvent(FALSE, FALSE);
    win::SetMessageWakeHook([this] { SetEvent(queued_); });
  }
  void TearDown() override {
    // The hook is removed before the event is closed, so no later queueing signals a closed
    // handle.
    win::SetMessageWakeHook(nullptr);
    CloseHandle(queued_);
  }
  HANDLE queued_ = nullptr;  // set by the wake hook whenever a message is queued
};

TEST_F(MessageTest, SameThreadSendIsDirectAndPostsWaitInOrder) {
  RecordingWindow window;
  EXPECT_EQ(SendMessage(window.handle(), WM_USER + 1, 21, 0), 42);
  ASSERT_EQ(window.received().size(), 1u);
  EXPECT_TRUE(PostMessage(window.handle(), WM_USER + 7, 1, 10));
  EXPECT_TRUE(PostMessage(window.handle(), WM_USER + 7, 2, 20));
  EXPECT_TRUE(PostMessage(window.handle(), WM_USER + 7, 3, 30));
  EXPECT_EQ(WaitForSingleObject(queued_, 0), WAIT_OBJECT_0) << "a post wakes the event loop";
  EXPECT_EQ(window.received().size(), 1u) << "posts wait for the dispatch";
  EXPECT_EQ(win::DispatchPendingMessages(), 3);
  ASSERT_EQ(window.received().size(), 4u);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(window.received()[i].wParam, static_cast<WPARAM>(i));
  EXPECT_EQ(win::DispatchPendingMessages(), 0);
}

TEST_F(MessageTest, BadWindowsGetNothing) {
  // This handle was never returned by CreateMessageWindow.
  const HWND bogus = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(SendMessage(bogus, WM_USER, 1, 0), 0);
  EXPECT_FALSE(PostMessage(bogus, WM_USER, 1, 0));
  EXPECT_FALSE(IsWindow(bogus));
  HWND gone;
  {
    RecordingWindow window;
    gone = window.handle();
    EXPECT_TRUE(IsWindow(gone));
    EXPECT_TRUE(PostMessage(gone, WM_USER, 1, 0));
  }
  EXPECT_FALSE(IsWindow(gone));
  // The post made while the window was alive is discarded when the window is destroyed.
  EXPECT_EQ(win::DispatchPendingMessages(), 0) << "posts to a destroyed window are dropped";
}

TEST_F(MessageTest, CrossThreadSendRunsOnTheWindowThread) {
  RecordingWindow window;
  std::atomic<LRESULT> result{-1};
  HANDLE sender = CreateThread([&] {
    result = SendMessage(window.handle(), WM_USER + 1, 333, 5);
    return DWORD{0};
  });
  ASSERT_NE(sender, nullptr);
  // The event means the send has been queued; the sender stays blocked until this thread
  // dispatches.
  ASSERT_EQ(WaitForSingleObject(queued_, 10'000), WAIT_OBJECT_0);
  EXPECT_EQ(result.load(), -1) << "the sender waits for the window thread";
  // The wait dispatches as it waits, so the queued send is handled here on the window's thread
  // before the sender can finish.
  ASSERT_TRUE(win::WaitForThreadDispatching(sender));
  EXPECT_EQ(result.load(), 666);
  ASSERT_EQ(window.received().size(), 1u);
  EXPECT_EQ(window.received()[0].thread, GetCurrentThreadId());
  EXPECT_EQ(window.received()[0].lParam, 5);
}

TEST_F(MessageTest, PostsFromAnotherThreadKeepTheirOrder) {
  RecordingWindow window;
  HANDLE poster = CreateThread([&] {
    for (WPARAM i = 0; i < 100; ++i) PostMessage(window.handle(), WM_USER + 7, i, 0);
    return DWORD{0};
  });
  // Joining first guarantees all 100 posts are queued before one dispatch handles them.
  win::JoinThread(poster);
  EXPECT_EQ(win::DispatchPendingMessages(), 100);
  ASSERT_EQ(window.received().size(), 100u);
  for (WPARAM i = 0; i < 100; ++i) EXPECT_EQ(window.received()[i].wParam, i);
}

TEST_F(MessageTest, StoppingASenderDoesNotDeadlock) {
  RecordingWindow window;
  HANDLE stop = CreateEvent(TRUE, FALSE);
  std::atomic<int> sent{0};
  // Like the serial thread: it sends until told to stop, and the window thread stops it.
  HANDLE sender = CreateThread([&] {
    while (WaitForSingleObject(stop, 0) == WAIT_TIMEOUT) {
      SendMessage(window.handle(), WM_USER + 7, 1, 0);
      ++sent;
    }
    return DWORD{7};
  });
  ASSERT_EQ(WaitForSingleObject(queued_, 10'000), WAIT_OBJECT_0);
  SetEvent(stop);  // the sender is most likely blocked in SendMessage now
  DWORD code = 0;
  // A plain wait here would leave that blocked send unanswered for ever; the dispatching wait
  // serves it so the thread can see the stop flag and exit.
  ASSERT_EQ(win::WaitForSingleObjectDispatching(sender, 10'000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(sender, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(win::WaitForThreadDispatching(sender, 0));
  // Every send that returned was handled exactly once.
  EXPECT_EQ(static_cast<int>(window.received().size()), sent.load());
  CloseHandle(stop);
}

TEST_F(MessageTest, DestroyingTheWindowReleasesWaitingSenders) {
  auto window = std::make_unique<RecordingWindow>();
  const HWND handle = window->handle();
  std::atomic<LRESULT> result{-1};
  HANDLE sender = CreateThread([&] {
    result = SendMessage(handle, WM_USER + 1, 1, 0);
    return DWORD{0};
  });
  ASSERT_EQ(WaitForSingleObject(queued_, 10'000), WAIT_OBJECT_0);
  // Destroying the window answers the blocked send with 0 instead of the handler's value.
  window.reset();
  ASSERT_EQ(WaitForSingleObject(sender, 10'000), WAIT_OBJECT_0);
  CloseHandle(sender);
  EXPECT_EQ(result.load(), 0);
}

TEST_F(MessageTest, EndedWindowThreadReleasesWaitingSenders) {
  HWND handle = nullptr;
  HANDLE made = CreateEvent(TRUE, FALSE);
  // The window thread makes a window, waits until a message is queued and ends unhandled.
  HANDLE owner = CreateThread([&] {
    handle = win::CreateMessageWindow([](UINT, WPARAM, LPARAM) { return LRESULT{5}; });
    SetEvent(made);
    // The owner thread never dispatches, so its ending is what releases the sender with 0.
    WaitForSingleObject(queued_, INFINITE);
    return DWORD{0};
  });
  ASSERT_EQ(WaitForSingleObject(made, 10'000), WAIT_OBJECT_0);
  // This send blocks until the owner thread ends.
  EXPECT_EQ(SendMessage(handle, WM_USER + 1, 1, 0), 0);
  win::JoinThread(owner);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(SendMessage(handle, WM_USER + 1, 1, 0), 0);
  CloseHandle(made);
}

TEST_F(MessageTest, ThreadsSendingToEachOtherDoNotDeadlock) {
  RecordingWindow mainWindow;
  HWND workerWindow = nullptr;
  HANDLE ready = CreateEvent(TRUE, FALSE);
  HANDLE stop = CreateEvent(TRUE, FALSE);
  HANDLE worker = CreateThread([&] {
    // Its handler calls back into the main thread, which is blocked sending to it.
    workerWindow = win::CreateMessageWindow([&](UINT, WPARAM w, LPARAM) {
      // Trace: the main thread sends 10, this handler sends 11 back, main's window answers 22, and
      // 22 + 1 gives 23. This works only because the main thread, blocked in its own send, still
      // serves the incoming one.
      return SendMessage(mainWindow.handle(), WM_USER + 2, w + 1, 0) + 1;
    });
    SetEvent(ready);
    // The worker dispatches while it waits, so the main thread's send to it gets handled.
    win::WaitForSingleObjectDispatching(stop, INFINITE);
    win::DestroyMessageWindow(workerWindow);
    return DWORD{0};
  });
  ASSERT_EQ(WaitForSingleObject(ready, 10'000), WAIT_OBJECT_0);
  EXPECT_EQ(SendMessage(workerWindow, WM_USER + 1, 10, 0), 23);  // (10 + 1) * 2 + 1
  ASSERT_EQ(mainWindow.received().size(), 1u);
  EXPECT_EQ(mainWindow.received()[0].wParam, 11u);
  SetEvent(stop);
  win::JoinThread(worker);
  CloseHandle(ready);
  CloseHandle(stop);
}

TEST_F(MessageTest, DispatchHandlesOnlyPostsQueuedBeforeIt) {
  HWND handle = nullptr;
  int calls = 0;
  // handle is captured by reference and is set before the first post, so the handler posts to the
  // right window.
  handle = win::CreateMessageWindow([&](UINT, WPARAM, LPARAM) {
    ++calls;
    PostMessage(handle, WM_USER, 0, 0);  // a handler that posts to itself again
    return LRESULT{0};
  });
  PostMessage(handle, WM_USER, 0, 0);
  // Each dispatch handles only what was queued when it began, so the handler's own post waits for
  // the next call instead of looping for ever.
  EXPECT_EQ(win::DispatchPendingMessages(), 1);
  EXPECT_EQ(win::DispatchPendingMessages(), 1);
  EXPECT_EQ(calls, 2);
  win::DestroyMessageWindow(handle);
}

TEST_F(MessageTest, AThrowingHandlerStillReleasesItsSender) {
  const HWND handle = win::CreateMessageWindow([](UINT, WPARAM, LPARAM) -> LRESULT {
    throw std::runtime_error("handler failed");
  });
  std::atomic<LRESULT> result{-1};
  HANDLE sender = CreateThread([&] {
    result = SendMessage(handle, WM_USER, 1, 0);
    return DWORD{0};
  });
  ASSERT_EQ(WaitForSingleObject(queued_, 10'000), WAIT_OBJECT_0);
  // The exception escapes the dispatch, yet the blocked sender is still released with 0.
  EXPECT_THROW(win::DispatchPendingMessages(), std::runtime_error);
  win::JoinThread(sender);
  EXPECT_EQ(result.load(), 0);
  win::DestroyMessageWindow(handle);
}

// A run holds the requests from other threads while the laser is on: they must neither be
// handled then nor lost or reordered, and their senders are answered once the hold ends.
TEST_F(MessageTest, HeldMessagesWaitInOrderUntilTheLastHoldEnds) {
  RecordingWindow window;
  const UINT held[] = {WM_USER + 7};
  std::atomic<LRESULT> result{-1};
  HANDLE sender = CreateThread([&] {
    result = SendMessage(window.handle(), WM_USER + 7, 100, 0);
    return DWORD{0};
  });
  ASSERT_EQ(WaitForSingleObject(queued_, 10'000), WAIT_OBJECT_0);
  // Queue order: send (7, 100), post (7, 1), post (1, 2), post (7, 3).
  PostMessage(window.handle(), WM_USER + 7, 1, 0);
  PostMessage(window.handle(), WM_USER + 1, 2, 0);
  PostMessage(window.handle(), WM_USER + 7, 3, 0);
  {
    const win::MessageHold outer(held);
    {
      const win::MessageHold inner(held);
      // Only the WM_USER + 1 post, carrying 2, runs.
      EXPECT_EQ(win::DispatchPendingMessages(), 1) << "only the message nobody holds";
    }
    EXPECT_EQ(win::DispatchPendingMessages(), 0) << "the outer hold still holds";
    EXPECT_EQ(result.load(), -1) << "the sender waits";
    // Drain the event so the check after the hold shows that ending the hold signalled it afresh.
    while (WaitForSingleObject(queued_, 0) == WAIT_OBJECT_0) {}
  }
  EXPECT_EQ(WaitForSingleObject(queued_, 0), WAIT_OBJECT_0) << "the end of the hold wakes the loop";
  EXPECT_EQ(win::DispatchPendingMessages(), 3);
  win::JoinThread(sender);
  EXPECT_EQ(result.load(), 200);
  std::vector<WPARAM> order;
  for (const Received& r : window.received()) order.push_back(r.wParam);
  // 2 ran during the hold; the held items followed in their queue order: 100, 1, 3.
  EXPECT_EQ(order, (std::vector<WPARAM>{2, 100, 1, 3}));
}

// A run's many short holds keep what they set aside in place; a hold of other messages lets
// it through.
TEST_F(MessageTest, AHoldOfOtherMessagesLetsEarlierHeldOnesThrough) {
  RecordingWindow window;
  const UINT seven[] = {WM_USER + 7}, eight[] = {WM_USER + 8};
  PostMessage(window.handle(), WM_USER + 7, 1, 0);
  for (int i = 0; i < 2; ++i) {
    // Repeated holds keep the held post at the front of the queue rather than moving it behind
    // later messages.
    const win::MessageHold hold(seven);
    EXPECT_EQ(win::DispatchPendingMessages(), 0);
  }
  PostMessage(window.handle(), WM_USER + 8, 2, 0);
  {
    const win::MessageHold hold(eight);
    // Under a hold of WM_USER + 8 the earlier WM_USER + 7 post runs, and the WM_USER + 8 post
    // waits until the hold ends.
    EXPECT_EQ(win::DispatchPendingMessages(), 1);
  }
  EXPECT_EQ(win::DispatchPendingMessages(), 1);
  ASSERT_EQ(window.received().size(), 2u);
  EXPECT_EQ(window.received()[0].wParam, 1u);
  EXPECT_EQ(window.received()[1].wParam, 2u);
}

// A wait during a hold (closing the serial port from a key handler) must still serve a
// sender it held, or both threads would wait for ever.
TEST_F(MessageTest, AWaitDuringAHoldStillServesHeldSenders) {
  RecordingWindow window;
  const UINT held[] = {WM_USER + 7};
  // The hold lasts for the whole test, including the wait below.
  const win::MessageHold hold(held);
  HANDLE sender = CreateThread([&] {
    SendMessage(window.handle(), WM_USER + 7, 5, 0);
    return DWORD{0};
  });
  ASSERT_EQ(WaitForSingleObject(queued_, 10'000), WAIT_OBJECT_0);
  EXPECT_EQ(win::DispatchPendingMessages(), 0);
  // Unlike DispatchPendingMessages, a dispatching wait serves the held send, so the sender can
  // finish.
  ASSERT_TRUE(win::WaitForThreadDispatching(sender, 10'000));
  ASSERT_EQ(window.received().size(), 1u);
  EXPECT_EQ(window.received()[0].wParam, 5u);
}

}  // namespace
