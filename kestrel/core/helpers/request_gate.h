#pragma once
// A control's one request at a time: while its request is out, a second tap sends nothing.
//
//   auto pass = claimGate_.enter();
//   if (!pass) return;                                // the first request is still out
//   send(..., [pass](...) { pass.release(); ... });   // its end, success or failure, frees it
//
// The gate is also freed when the last copy of the pass goes, so a request whose completion
// is dropped unanswered does not keep the control busy. Main thread only.
//
// RequestGates keeps one gate per key, for requests told apart by what they are about rather
// than by a control (a row's item, a report's action and account): the same key is sent once
// while one is out.
//
// One request may need two gates at once (its control's, and the resource's that other
// controls send to): `RequestGate::Pass::both` makes one pass of two, empty when either is.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class RequestGate {
 public:
  class Pass {
   public:
    Pass() = default;
    // Whether this pass lets a request out (false: one is out already).
    explicit operator bool() const { return out_ != nullptr; }
    // Frees the gate; later calls, and calls on copies, do nothing.
    void release() const {
      if (out_) out_->release();
    }
    // One pass holding the gates of both, freed together; empty (and both gates freed) when
    // either is empty. The two passes given are spent.
    static Pass both(Pass first, Pass second) {
      if (!first || !second) {
        first.release();
        second.release();
        return Pass();
      }
      auto out = std::make_shared<Out>();
      for (const auto& spent : {first.out_, second.out_}) {
        out->busy.insert(out->busy.end(), spent->busy.begin(), spent->busy.end());
        spent->busy.clear();
      }
      return Pass(std::move(out));
    }

   private:
    friend class RequestGate;
    struct Out {
      std::vector<std::weak_ptr<bool>> busy;
      Out() = default;
      Out(const Out&) = delete;
      Out& operator=(const Out&) = delete;
      ~Out() { release(); }
      void release() {
        for (const auto& gate : busy) {
          if (auto flag = gate.lock()) *flag = false;
        }
        busy.clear();
      }
    };
    explicit Pass(std::shared_ptr<Out> out) : out_(std::move(out)) {}
    std::shared_ptr<Out> out_;
  };

  // A pass when no request is out (the gate stays busy until it is released); an empty pass
  // while one is.
  Pass enter() {
    if (*busy_) return Pass();
    *busy_ = true;
    auto out = std::make_shared<Pass::Out>();
    out->busy.push_back(busy_);
    return Pass(std::move(out));
  }
  bool busy() const { return *busy_; }

 private:
  std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};

class RequestGates {
 public:
  // A pass when no request of the key is out; an empty pass while one is.
  RequestGate::Pass enter(const std::string& key) {
    std::erase_if(gates_, [](const auto& entry) { return !entry.second.busy(); });
    return gates_[key].enter();
  }
  bool busy(const std::string& key) const {
    auto found = gates_.find(key);
    return found != gates_.end() && found->second.busy();
  }

 private:
  std::map<std::string, RequestGate> gates_;
};
