#pragma once

// Hand-overs between threads through Qt, made visible to ThreadSanitizer.
//
// Qt's own locks (its event queue, QSemaphore, QThread::wait) are futexes that ThreadSanitizer cannot see
// unless Qt itself was built with it, so whatever one thread hands another through a queued or blocking
// QMetaObject::invokeMethod would look unsynchronised to it. These helpers state the order that Qt's locks
// give. In every build without ThreadSanitizer they are empty.

#include <QObject>

#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *Address);
extern "C" void __tsan_release(void *Address);
#endif

// Everything this thread did so far is handed over through Token.
inline void HandOverRelease(const void *Token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(Token));
#else
    (void)Token;
#endif
}

// Everything handed over through Token so far is taken over by this thread.
inline void HandOverAcquire(const void *Token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(Token));
#else
    (void)Token;
#endif
}

// A functor for QMetaObject::invokeMethod that carries the hand-over both ways: what the calling thread did
// before the call (making the functor included) is seen by the thread that runs it, and what the functor did
// is seen by a caller that waited for it (BlockingQueuedConnection) once that calls TakeOver().
template <typename F> class THandOver {
public:
    explicit THandOver(F Function) : FFunction(std::move(Function)) { HandOverRelease(&Token); }
    THandOver(const THandOver &Other) : FFunction(Other.FFunction) { HandOverRelease(&Token); }
    THandOver(THandOver &&Other) noexcept : FFunction(std::move(Other.FFunction)) { HandOverRelease(&Token); }
    THandOver &operator=(const THandOver &) = delete;
    THandOver &operator=(THandOver &&) = delete;

    void operator()()
    {
        static_assert(std::is_void_v<decltype(FFunction())>, "the functor returns through its captures");
        HandOverAcquire(&Token);
        FFunction();
        HandOverRelease(&Token);
    }

    // The waiting caller's side of a blocking call.
    static void TakeOver() { HandOverAcquire(&Token); }

private:
    // One token per functor type: the type's own address, read by no one.
    static inline const char Token = 0;
    F FFunction;
};

// Runs Function in Context's thread and waits for it, with the hand-over both ways.
template <typename C, typename F> void InvokeAndWait(C *Context, F &&Function)
{
    using Carrier = THandOver<std::decay_t<F>>;
    QMetaObject::invokeMethod(Context, Carrier(std::forward<F>(Function)), Qt::BlockingQueuedConnection);
    Carrier::TakeOver();
}
