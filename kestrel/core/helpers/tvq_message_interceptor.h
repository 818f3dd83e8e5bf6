#pragma once
// Splits the calls of a delegate protocol between two objects: the interceptor takes the
// calls it implements, all others go on to the receiver. Both are held weakly.
//
// C++ has no run-time method lookup: the caller passes, per call, a test that says whether
// an object implements it.
#include <functional>
#include <memory>

template <class Protocol>
class TVQMessageInterceptor {
 public:
  using RespondsTest = std::function<bool(const Protocol&)>;

  std::weak_ptr<Protocol> interceptor;
  std::weak_ptr<Protocol> receiver;

  bool respondsToSelector(const RespondsTest& responds) const { return forwardingTargetForSelector(responds) != nullptr; }

  // The interceptor when it implements the call, else the receiver when it does, else null.
  std::shared_ptr<Protocol> forwardingTargetForSelector(const RespondsTest& responds) const {
    if (auto i = interceptor.lock(); i && responds(*i)) return i;
    if (auto r = receiver.lock(); r && responds(*r)) return r;
    return nullptr;
  }
};
