#include "luabridge/LuaBehaviour.h"

#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "luabridge/LuaManager.h"

#include "engine/ui/Button.h"

// No saved fields: the script object and its cached functions belong to the interpreter. The
// registration makes the type known by name, so templates may hold the component and a copy of
// a scripted node gets one (without a script object, until OnInit gives it one).
TV_REFLECT(TvFramework::LuaBehaviour, "LuaBehaviour", engine::Behaviour) {}

namespace TvFramework {
namespace {

// Every live behaviour, for the gate and the driver's start (both rare, both walk all).
std::vector<LuaBehaviour*>& Registered() {
    static std::vector<LuaBehaviour*> behaviours;
    return behaviours;
}

std::uint64_t NextClickSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

// The driver of the manager's interpreter, when `ref` belongs to that interpreter.
luabind::LuaLooper* LooperFor(const luabind::LuaRef& ref) {
    LuaManager* manager = LuaManager::Instance();
    if (manager == nullptr || !manager->lua || !ref.IsAlive()) {
        return nullptr;
    }
    const auto* token = ref.token();
    if (token == nullptr || *token != manager->lua->token()) {
        return nullptr;
    }
    return manager->looper();
}

}  // namespace

LuaBehaviourGate LuaBehaviour::initialize;

LuaBehaviourGate& LuaBehaviourGate::operator=(bool open) {
    if (open_ != open) {
        open_ = open;
        LuaBehaviour::OnGateChanged();
    }
    return *this;
}

LuaBehaviour::LuaBehaviour() {
    auto& all = Registered();
    registryIndex_ = all.size();
    all.push_back(this);
}

LuaBehaviour::~LuaBehaviour() {
    auto& all = Registered();
    if (registryIndex_ < all.size() && all[registryIndex_] == this) {
        all[registryIndex_] = all.back();
        all[registryIndex_]->registryIndex_ = registryIndex_;
        all.pop_back();
    }
}

void LuaBehaviour::OnGateChanged() {
    // Copy: a call state change runs Lua, which may add or destroy behaviours.
    const std::vector<LuaBehaviour*> all = Registered();
    for (LuaBehaviour* behaviour : all) {
        behaviour->ApplyCallState();
    }
}

void LuaBehaviour::BindPendingCalls(luabind::LuaLooper&) {
    std::vector<engine::WeakRef<LuaBehaviour>> pending;
    for (LuaBehaviour* behaviour : Registered()) {
        if (behaviour->wantsCalls_) {
            pending.emplace_back(behaviour);
        }
    }
    for (const auto& ref : pending) {
        if (LuaBehaviour* behaviour = ref.Get()) {
            behaviour->BindCalls();
        }
    }
}

int LuaBehaviour::boundCallCount() const {
    int count = 0;
    for (const auto& call : calls_) {
        count += call ? 1 : 0;
    }
    return count;
}

void LuaBehaviour::CallNamed(const char* name) {
    if (!initialize || !luaTableObject.IsAlive()) {
        return;
    }
    luabind::LuaTable self = luaTableObject;  // the call may replace the script object
    if (luabind::LuaFunction function = self.GetFunction(name)) {
        function.Invoke(self);
    }
}

void LuaBehaviour::CallNamed(const char* name, engine::Node* argument) {
    if (!initialize || !luaTableObject.IsAlive()) {
        return;
    }
    luabind::LuaTable self = luaTableObject;
    if (luabind::LuaFunction function = self.GetFunction(name)) {
        function.Invoke(self, argument);
    }
}

void LuaBehaviour::OnInit(const luabind::LuaTable& luatable, const std::string&) {
    if (!luatable.IsEmpty()) {
        luaTableObject = luatable;
    }
    if (LuaManager::Instance() != nullptr && initialize && luaTableObject.IsAlive()) {
        luaTableObject.Set("transform", transform());
        luaTableObject.Set("gameObject", node());
        CacheFunctions();
    }
    // The batched calls carry the script object: rebind them whenever it or the functions change.
    BindCalls();
    CallNamed("Awake");
}

void LuaBehaviour::setLuaScript(const luabind::LuaTable& luaTable) {
    luaTableObject = luaTable;
    BindCalls();
}

void LuaBehaviour::CacheFunctions() {
    const luabind::LuaTable& table = luaTableObject;
    updateFun = table.GetFunction("Update");
    fixedUpdateFun = table.GetFunction("FixedUpdate");
    lateUpdateFun = table.GetFunction("LateUpdate");
    colliderFun = table.GetFunction("OnTriggerEnter");
    funcTrgExit = table.GetFunction("OnTriggerExit");
    appFocusFun = table.GetFunction("OnApplicationFocus");
    funcCollider = table.GetFunction("OnOccurCollider");
}

void LuaBehaviour::ForgetScript() {
    ReleaseCalls();
    luaTableObject.Reset();
    updateFun.Reset();
    fixedUpdateFun.Reset();
    lateUpdateFun.Reset();
    appFocusFun.Reset();
    colliderFun.Reset();
    funcTrgExit.Reset();
    funcCollider.Reset();
}

void LuaBehaviour::BindCalls() {
    ReleaseCalls();
    const luabind::LuaFunction* functions[engine::kUpdatePhaseCount] = {};
    functions[static_cast<int>(engine::UpdatePhase::FixedUpdate)] = &fixedUpdateFun;
    functions[static_cast<int>(engine::UpdatePhase::Update)] = &updateFun;
    functions[static_cast<int>(engine::UpdatePhase::LateUpdate)] = &lateUpdateFun;
    // A cached function is called whether or not a script object is still attached (then with
    // nil), as the triggers are; the functions, not the table, tell which interpreter runs them.
    const luabind::LuaFunction* alive = nullptr;
    for (const auto* function : functions) {
        if (alive == nullptr && function->IsAlive()) {
            alive = function;
        }
    }
    // The engine's rule holds for the batched calls too: nothing per frame before Start.
    if (alive == nullptr || !started_ || IsDestroyed()) {
        return;
    }
    luabind::LuaLooper* looper = LooperFor(*alive);
    if (looper == nullptr) {
        wantsCalls_ = true;
        return;
    }
    for (int phase = 0; phase < engine::kUpdatePhaseCount; ++phase) {
        if (functions[phase]->IsAlive()) {
            calls_[phase] = looper->AddBehaviourCall(static_cast<engine::UpdatePhase>(phase),
                                                     *functions[phase], luaTableObject);
        }
    }
    callsActive_ = true;
    ApplyCallState();
}

void LuaBehaviour::ReleaseCalls() {
    wantsCalls_ = false;
    for (auto& call : calls_) {
        call.Reset();
    }
}

void LuaBehaviour::ApplyCallState() {
    const bool active = initialize && isActiveAndEnabled();
    if (active == callsActive_) {
        return;
    }
    callsActive_ = active;
    for (const auto& call : calls_) {
        if (call) {
            call.SetEnabled(active);
        }
    }
}

void LuaBehaviour::Start() {
    started_ = true;
    CallNamed("Start");
    BindCalls();
}

void LuaBehaviour::OnEnable() {
    CallNamed("OnEnable");
    ApplyCallState();
}

void LuaBehaviour::OnDisable() {
    CallNamed("OnDisable");
    ApplyCallState();
}

void LuaBehaviour::OnDestroy() {
    CallNamed("OnDestroy");
    ClearClick();
    ForgetScript();
}

void LuaBehaviour::OnApplicationFocus(bool focused) {
    if (initialize && appFocusFun.IsAlive() && luaTableObject.IsAlive()) {
        appFocusFun.Invoke(luaTableObject, focused);
    }
}

void LuaBehaviour::OnTriggerEnter(engine::Component* other) {
    if (initialize && colliderFun.IsAlive()) {
        colliderFun.Invoke(luaTableObject, other);
    }
}

void LuaBehaviour::OnTriggerExit(engine::Component* other) {
    if (initialize && funcTrgExit.IsAlive()) {
        funcTrgExit.Invoke(luaTableObject, other);
    }
}

void LuaBehaviour::OnClick() {
    CallNamed("OnClick");
}

void LuaBehaviour::OnClickEvent(engine::Node* go) {
    CallNamed("OnClick", go);
}

void LuaBehaviour::OnOccurCollider(engine::Node* occur, engine::Node* source) {
    if (initialize && funcCollider.IsAlive() && luaTableObject.IsAlive()) {
        funcCollider.Invoke(luaTableObject, occur, source);
    }
}

bool LuaBehaviour::ReceiveMessage(std::string_view method, std::string_view) {
    if (method == "OnClick") {
        OnClick();
        return true;
    }
    return false;
}

void LuaBehaviour::AddClick(engine::Node* go, const luabind::LuaFunction& luafunc) {
    if (go == nullptr || luafunc.IsEmpty()) {
        return;
    }
    const std::string name = go->name();
    if (buttons.count(name) != 0) {
        throw std::invalid_argument(
            engine::Concat("AddClick: a click for \"", name, "\" is already registered"));
    }
    auto* button = go->GetComponent<engine::Button>();
    if (button == nullptr) {
        // Nothing to attach to; recording the name would only refuse a later AddClick of a
        // node of that name that has a button.
        engine::Log::Warning(engine::Concat("LuaBehaviour.AddClick: node \"", name,
                                            "\" has no Button; no click listener attached"));
        return;
    }
    ClickEntry& entry = buttons[name];
    entry.function = luafunc;
    entry.serial = NextClickSerial();
    {
        engine::WeakRef<LuaBehaviour> self(this);
        engine::WeakRef<engine::Node> target(go);
        const std::uint64_t serial = entry.serial;
        entry.button = button;
        entry.listener = button->onClick().AddListener([self, target, name, serial] {
            LuaBehaviour* behaviour = self.Get();
            if (behaviour == nullptr) {
                return;
            }
            auto found = behaviour->buttons.find(name);
            if (found == behaviour->buttons.end() || found->second.serial != serial) {
                return;  // released: the function it was made for is gone
            }
            luabind::LuaFunction function = found->second.function;
            if (LuaBehaviour::initialize && function.IsAlive()) {
                function.Invoke(target.Get());
            }
        });
    }
}

namespace {
void DetachListener(LuaBehaviour::ClickEntry& entry) {
    if (auto* button = dynamic_cast<engine::Button*>(entry.button.Get());
        button != nullptr && entry.listener != 0) {
        button->onClick().RemoveListener(entry.listener);
    }
    entry.listener = 0;
    entry.button.Reset();
}
}  // namespace

void LuaBehaviour::RemoveClick(engine::Node* go) {
    if (go == nullptr) {
        return;
    }
    auto found = buttons.find(go->name());
    if (found == buttons.end()) {
        return;
    }
    DetachListener(found->second);
    buttons.erase(found);
}

void LuaBehaviour::ClearClick() {
    for (auto& [name, entry] : buttons) {
        DetachListener(entry);
    }
    buttons.clear();
}

}  // namespace TvFramework
