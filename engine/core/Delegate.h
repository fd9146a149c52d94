#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// What a delegate member was made from, when that is something other than the member itself: a
// script function, say. Two members made from the same target are the same member, so a script
// removes a function it added by passing the function again.
class DelegateTarget {
  public:
    virtual ~DelegateTarget() = default;
    virtual bool SameAs(const DelegateTarget& other) const = 0;
};

namespace detail {
// Logs an exception that escaped a delegate member; the call goes on with the next member.
void LogDelegateFailure(std::string_view what);
}  // namespace detail

// A combinable callback: an ordered list of members, each a callable. The kit's callback fields
// (UIEventListener.onClick, a tween's onFinished, ...) have this type:
//
//   engine::Delegate<void(Node*, PointerEventData&)> onClick;
//   onClick += [](Node* node, PointerEventData& data) { ... };
//   if (onClick) onClick(node(), data);           // every member, in the order combined
//
// A delegate is a value that never changes once built: +, - and assignment make a new list, so a
// member may reassign the field it is called through and the call in progress still sees the old
// list. Copies share the list (cheap to copy). A member that throws is logged and the rest still
// run; a non-void delegate returns the last member's result (R{} when empty). The binding layer
// makes members from script functions (DelegateTarget: the function) and exposes the type to
// scripts with + and - (luabind::BindDelegate).
template <typename Signature>
class Delegate;

template <typename R, typename... A>
class Delegate<R(A...)> {
  public:
    using Function = std::function<R(A...)>;

    struct Member {
        std::shared_ptr<const Function> call;
        std::shared_ptr<const DelegateTarget> target;

        bool SameAs(const Member& other) const {
            if (target != nullptr && other.target != nullptr) {
                return target->SameAs(*other.target);
            }
            return call == other.call;
        }
    };

    Delegate() = default;
    // One member (none for an empty function).
    template <typename F>
    requires std::is_constructible_v<Function, F> &&(!std::is_same_v<std::remove_cvref_t<F>, Delegate>)
        Delegate(F&& function) {  // NOLINT: a callable converts, as it does to std::function
        Function call(std::forward<F>(function));
        if (call) {
            members_ = std::make_shared<const std::vector<Member>>(
                std::vector<Member>{{std::make_shared<const Function>(std::move(call)), nullptr}});
        }
    }
    // One member standing for `target` (removal by target).
    static Delegate FromTarget(Function call, std::shared_ptr<const DelegateTarget> target) {
        Delegate result;
        if (call) {
            result.members_ = std::make_shared<const std::vector<Member>>(
                std::vector<Member>{{std::make_shared<const Function>(std::move(call)), std::move(target)}});
        }
        return result;
    }

    bool empty() const { return size() == 0; }
    std::size_t size() const { return members_ ? members_->size() : 0; }
    explicit operator bool() const { return !empty(); }
    const std::vector<Member>& members() const {
        static const std::vector<Member> none;
        return members_ ? *members_ : none;
    }

    // This list followed by other's.
    Delegate operator+(const Delegate& other) const {
        if (other.empty()) {
            return *this;
        }
        if (empty()) {
            return other;
        }
        std::vector<Member> combined = members();
        combined.insert(combined.end(), other.members().begin(), other.members().end());
        return Delegate(std::move(combined));
    }
    // This list without the last run of members equal to other's whole list (unchanged when
    // there is none), the way removal undoes the most recent addition.
    Delegate operator-(const Delegate& other) const {
        const std::vector<Member>& mine = members();
        const std::vector<Member>& theirs = other.members();
        if (theirs.empty() || theirs.size() > mine.size()) {
            return *this;
        }
        for (std::size_t start = mine.size() - theirs.size() + 1; start-- > 0;) {
            bool match = true;
            for (std::size_t i = 0; i < theirs.size() && match; ++i) {
                match = mine[start + i].SameAs(theirs[i]);
            }
            if (match) {
                std::vector<Member> rest(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(start));
                rest.insert(rest.end(), mine.begin() + static_cast<std::ptrdiff_t>(start + theirs.size()),
                            mine.end());
                return Delegate(std::move(rest));
            }
        }
        return *this;
    }
    Delegate& operator+=(const Delegate& other) { return *this = *this + other; }
    Delegate& operator-=(const Delegate& other) { return *this = *this - other; }

    // Same members in the same order.
    bool operator==(const Delegate& other) const {
        const std::vector<Member>& mine = members();
        const std::vector<Member>& theirs = other.members();
        if (mine.size() != theirs.size()) {
            return false;
        }
        for (std::size_t i = 0; i < mine.size(); ++i) {
            if (!mine[i].SameAs(theirs[i])) {
                return false;
            }
        }
        return true;
    }

    R operator()(A... args) const {
        // Held for the call: a member may replace the field this delegate was read from.
        const std::shared_ptr<const std::vector<Member>> list = members_;
        if constexpr (std::is_void_v<R>) {
            if (list) {
                for (const Member& member : *list) {
                    CallMember(member, args...);
                }
            }
        } else {
            R result{};
            if (list) {
                for (const Member& member : *list) {
                    CallMember(member, result, args...);
                }
            }
            return result;
        }
    }

  private:
    explicit Delegate(std::vector<Member> members) {
        if (!members.empty()) {
            members_ = std::make_shared<const std::vector<Member>>(std::move(members));
        }
    }

    // Arguments go to each member as lvalues, so every member sees the same values.
    static void CallMember(const Member& member, A&... args) {
        try {
            (*member.call)(args...);
        } catch (const std::exception& e) {
            detail::LogDelegateFailure(e.what());
        }
    }
    template <typename Result>
    static void CallMember(const Member& member, Result& result, A&... args) {
        try {
            result = (*member.call)(args...);
        } catch (const std::exception& e) {
            detail::LogDelegateFailure(e.what());
        }
    }

    std::shared_ptr<const std::vector<Member>> members_;
};

}  // namespace engine
