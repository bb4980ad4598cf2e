// Scene files, templates and copies: references inside a copy point into the copy, and a broken
// file is refused with its file, JSON path and reason while nothing of it loads.
#include <gmock/gmock.h>

#include "support/SceneTest.h"

using namespace kx;
using kxtest::SceneTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The fixture adds nothing to SceneTest and only groups the copy tests. Some of them load scene
// files, some instantiate templates and some copy live objects, but those using the Pair template
// share one helper that checks how its references are wired. The tests in the reopened namespaces
// further down belong to this same suite.
class Copies : public SceneTest {};

// The Pair template: root "Pair" (Recorder, other -> Kid) with child "Kid" (Recorder: other,
// peer, place -> root; items -> [root, kid]; onFire -> root's Bump).
void ExpectPairPointsIntoItself(SceneObject* root) {
    // A fatal assertion in a helper returns from the helper only, so the calling test carries on
    // after it.
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->children().size(), 1u);
    SceneObject* kid = root->children()[0].get();
    auto* r = root->GetComponent<Recorder>();
    auto* k = kid->GetComponent<Recorder>();
    // These checks compare addresses, not contents. A reference still aimed at the template or at
    // another copy would fail here even if that object looked identical.
    EXPECT_EQ(r->other.get(), kid);
    EXPECT_EQ(k->other.get(), root);
    EXPECT_EQ(k->peer.get(), r);
    EXPECT_EQ(k->place.get(), &root->transform());
    ASSERT_EQ(k->items.size(), 2u);
    EXPECT_EQ(k->items[0].get(), root);
    EXPECT_EQ(k->items[1].get(), kid);
    // Fire really runs the event, so each call of this helper leaves the root's counter one
    // higher. The count is compared with its earlier value because a copied root need not start at
    // 0.
    int before = r->counter;
    k->Fire();
    EXPECT_EQ(r->counter, before + 1) << "the event list targets this copy's root";
}

TEST_F(Copies, TemplateCopiesInASceneFileEachPointIntoThemselves) {
    ASSERT_TRUE(World::Current().ReplaceSceneNow(World::Current().SceneIndex("Copies")))
        << World::Current().lastLoadError();
    auto* p1 = SceneObject::Find("/P1");
    auto* p2 = SceneObject::Find("/P2");
    ExpectPairPointsIntoItself(p1);
    ExpectPairPointsIntoItself(p2);
    // P1 is moved by the scene file while P2 keeps the origin, so an override on one copy must not
    // leak into another copy of the same template.
    EXPECT_EQ(p1->transform().position(), Vector3(1, 2, 3)) << "overridden";
    EXPECT_EQ(p2->transform().position(), Vector3(0, 0, 0));
    EXPECT_EQ(Rec("/Holder")->other.get(), p1) << "the copy's own id names it in the scene";
    EXPECT_EQ(Rec("/P2")->label, "pair");
}

TEST_F(Copies, InstantiatedTemplateCopiesPointIntoThemselves) {
    auto tmpl = AssetDatabase::Instance().LoadTemplate("templates/Pair");
    auto* c1 = SceneObject::Instantiate(*tmpl, Vector3(5, 0, 0), Quaternion::Euler(0, 90, 0));
    auto* c2 = SceneObject::Instantiate(*tmpl);
    ExpectPairPointsIntoItself(c1);
    ExpectPairPointsIntoItself(c2);
    EXPECT_EQ(c1->transform().position(), Vector3(5, 0, 0));
    // The angle goes into a quaternion and is read back from it, so it is compared with a
    // tolerance, not exactly.
    EXPECT_NEAR(c1->transform().eulerAngles().y, 90, 1e-3);
    // Under a parent the given pose is the world pose.
    auto* parent = SceneObject::Create("Parent");
    parent->transform().SetPosition(Vector3(10, 0, 0));
    // The parent is shifted by 10 along x and is neither turned nor scaled, so the local position
    // is a plain difference: x is 1 - 10 = -9, and y and z stay 1.
    auto* c3 = SceneObject::Instantiate(*tmpl, Vector3(1, 1, 1), Quaternion::identity(), parent);
    EXPECT_EQ(c3->parent(), parent);
    EXPECT_NEAR((c3->transform().position() - Vector3(1, 1, 1)).magnitude(), 0, 1e-5);
    EXPECT_NEAR((c3->transform().localPosition() - Vector3(-9, 1, 1)).magnitude(), 0, 1e-5);
}

TEST_F(Copies, CopyOfALiveObjectCarriesItsStateAndPointsIntoItself) {
    auto tmpl = AssetDatabase::Instance().LoadTemplate("templates/Pair");
    auto* outside = SceneObject::Create("Outside");
    auto* orig = SceneObject::Instantiate(*tmpl);
    SceneObject* origKid = orig->children()[0].get();
    auto* r = orig->GetComponent<Recorder>();
    r->counter = 41;
    r->label = "changed";
    // One entry lies outside the copied tree and one inside, so a single list covers both rules:
    // the first must stay and the second must be redirected. The shared helper looks only at the
    // kid's items, so changing the root's list does not disturb it.
    r->items = {Ref<SceneObject>(outside), Ref<SceneObject>(origKid)};
    // A disabled behaviour can still be called directly, so the helper's Fire on the copied kid
    // works and raises the counter.
    origKid->GetComponent<Recorder>()->SetEnabled(false);
    // The extra object goes under the kid and not under the root, because the helper requires the
    // root to have exactly one child.
    auto* grandchild = SceneObject::Create("Hidden", origKid);
    grandchild->SetActive(false);
    orig->SetTag("Enemy");
    orig->transform().SetLocalScale(Vector3(2, 2, 2));
    // The frame and the clear put the original's own lines out of the way, so the lifecycle check
    // at the end sees only what the copy logged. No frame runs after the copy is made.
    Frames(1);
    Recorder::Lines().clear();

    // The given pose replaces the original's position and rotation, while the scale of 2 is not
    // part of the pose and must come from the original.
    auto* copy = SceneObject::Instantiate(orig, Vector3(0, 0, 9), Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, orig);
    ExpectPairPointsIntoItself(copy);
    auto* cr = copy->GetComponent<Recorder>();
    EXPECT_EQ(cr->counter, 42) << "41, and one Bump from the event check above";
    EXPECT_EQ(cr->label, "changed");
    ASSERT_EQ(cr->items.size(), 2u);
    EXPECT_EQ(cr->items[0].get(), outside) << "a reference out of the copied tree stays as it was";
    EXPECT_EQ(cr->items[1].get(), copy->children()[0].get());
    EXPECT_EQ(copy->tag(), "Enemy");
    EXPECT_EQ(copy->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(copy->transform().position(), Vector3(0, 0, 9));
    SceneObject* copyKid = copy->children()[0].get();
    EXPECT_FALSE(copyKid->GetComponent<Recorder>()->enabled());
    ASSERT_EQ(copyKid->children().size(), 1u);
    EXPECT_FALSE(copyKid->children()[0]->activeSelf());
    // The original is untouched and the copy was created and enabled inside the call
    // (Kid's behaviour is disabled, so it is only created).
    EXPECT_EQ(r->counter, 41);
    // Redirecting references must happen in the copy alone; the original kid still has to name its
    // own root.
    EXPECT_EQ(orig->children()[0]->GetComponent<Recorder>()->other.get(), orig);
    // The root is created and enabled before its child is created. The lines say "Pair" because
    // the copy keeps the name of its original.
    EXPECT_THAT(Recorder::Lifecycle(), ElementsAre("Pair.Awake", "Pair.OnEnable", "Kid.Awake"));
}

TEST_F(Copies, CopyOfAnInactiveObjectIsInactiveAndNotCreated) {
    auto* orig = SceneObject::Create("Orig");
    // The component is added while the object is still active, so the original may log lines of
    // its own; they are cleared before the copy is made.
    orig->AddComponent<Recorder>();
    orig->SetActive(false);
    Recorder::Lines().clear();
    auto* copy = SceneObject::Instantiate(orig);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_THAT(Recorder::Lines(), ElementsAre());
    // Creation is put off until the first activation, which then runs Awake followed by OnEnable.
    // The original stays inactive, so both lines come from the copy.
    copy->SetActive(true);
    EXPECT_THAT(Recorder::Lines(), ElementsAre("Orig.Awake", "Orig.OnEnable"));
}

TEST_F(Copies, TemplateThatContainsItselfIsAnErrorNotARecursion) {
    // The same fault is reached in two ways: a direct load throws to its caller, while a scene
    // load returns false and leaves the text in lastLoadError.
    EXPECT_THROW(AssetDatabase::Instance().LoadTemplate("templates/Loop"), std::exception);
    int index = World::Current().SceneIndex("TemplateLoop");
    // Without this check a scene missing from the build list could make the load fail for the
    // wrong reason.
    ASSERT_GE(index, 0);
    EXPECT_FALSE(World::Current().ReplaceSceneNow(index));
    EXPECT_THAT(World::Current().lastLoadError(), HasSubstr("templates/Loop"));
}

// ---------------------------------------------------------------- broken files

struct BrokenCase {
    const char* scene;  // name in the build list
    const char* file;
    // Indices count from 0, and "$" stands for the document as a whole, as for text that cannot be
    // parsed and so has no inner place to name.
    const char* jsonPath;
    const char* reason;
};

class BrokenFiles : public SceneTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFiles, ErrorNamesFilePathAndReasonAndNothingLoads) {
    const auto& c = GetParam();
    // A good scene has to be running first, otherwise there would be nothing to show that a failed
    // load leaves it alone. After the frame and the clear, any lifecycle line must come from the
    // broken load.
    ASSERT_TRUE(World::Current().ReplaceSceneNow(0));
    Frames(1);
    Recorder::Lines().clear();
    int index = World::Current().SceneIndex(c.scene);
    ASSERT_GE(index, 0) << c.scene;
    EXPECT_FALSE(World::Current().ReplaceSceneNow(index));
    const std::string& err = World::Current().lastLoadError();
    EXPECT_THAT(err, HasSubstr(AssetDatabase::Instance().FullPath(c.file)));
    // The colons on both sides pin down the end of the path, so a longer path that merely begins
    // with the expected one does not match.
    EXPECT_THAT(err, HasSubstr(std::string(": ") + c.jsonPath + ":"));
    EXPECT_THAT(err, HasSubstr(c.reason));
    EXPECT_TRUE(Logged(err));
    // The running scene is untouched and nothing of the broken one was created.
    EXPECT_EQ(World::Current().activeSceneName(), "First");
    EXPECT_NE(SceneObject::Find("/A"), nullptr);
    EXPECT_EQ(SceneObject::Find("/X"), nullptr);
    EXPECT_THAT(Recorder::Lifecycle(), ElementsAre());
    // An immediate load of it at the end of a frame fails the same way and changes nothing.
    World::Current().ClearLoadError();
    // LoadScene returns true even for a broken scene, since it only accepts the request; the
    // failure shows after the next frame. The error was cleared beforehand, so the text found
    // afterwards must come from this second attempt.
    ASSERT_TRUE(SceneManager::LoadScene(index));
    Frames(1);
    EXPECT_THAT(World::Current().lastLoadError(), HasSubstr(c.reason));
    EXPECT_EQ(World::Current().activeSceneName(), "First");
    EXPECT_THAT(Recorder::Lifecycle(), ElementsAre());
}

// The scene name doubles as the test name, so it must be unique in the list and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFiles,
    ::testing::Values(BrokenCase{"bad_json", "scenes/bad_json.json", "$", "bad JSON"},
                      BrokenCase{"UnknownType", "scenes/unknown_type.json", "objects[1].components[0].type",
                                 "unknown component type \"NoSuchThing\""},
                      BrokenCase{"UnknownField", "scenes/unknown_field.json", "objects[0].components[0].fields.countr",
                                 "unknown field \"countr\""},
                      BrokenCase{"WrongType", "scenes/wrong_type.json", "objects[0].components[0].fields.counter",
                                 "expected an integer, found string"},
                      BrokenCase{"Dangling", "scenes/dangling.json", "objects[0].components[0].fields.other",
                                 "dangling reference \"nobody\""},
                      BrokenCase{"UnknownOp", "scenes/unknown_op.json", "objects[0].components[0].fields.onFire[0]",
                                 "unknown operation \"Explode\""}),
    [](const auto& info) { return std::string(info.param.scene); });

struct BadDoc {
    const char* name;
    // The text must itself be valid JSON. The test catches LoadError only, so a parse error would
    // escape it and fail the case as an unexpected exception.
    const char* doc;
    const char* jsonPath;
    const char* reason;
};

class BadDocuments : public SceneTest, public ::testing::WithParamInterface<BadDoc> {};

TEST_P(BadDocuments, AreRefusedWithPathAndReason) {
    const auto& c = GetParam();
    std::string name;
    try {
        // The document is already parsed, so "mem.json" is only a label for the message to repeat;
        // no such file is needed.
        SceneBuilder::BuildScene(json::parse(c.doc), "mem.json", name);
        FAIL() << "built";
    } catch (const LoadError& e) {
        std::string msg = e.what();
        EXPECT_THAT(msg, HasSubstr(std::string("mem.json: ") + c.jsonPath + ": "));
        EXPECT_THAT(msg, HasSubstr(c.reason));
    }
    // Some documents hold sound Recorders ahead of the bad part, and even those must not have
    // logged anything.
    EXPECT_THAT(Recorder::Lines(), ElementsAre());
}

// Layers 2.5 and 1e300 are refused as not being integers, while a counter of 3000000000 is an
// integer but above the 32-bit limit of 2147483647, so it is out of range. In ArrayElement the
// null at index 0 is allowed and the 3 is not, hence items[1]. In WrongComponentRef object "a" may
// name itself because it has a Recorder, but "b" names "c", which has none, hence objects[1].
INSTANTIATE_TEST_SUITE_P(
    Docs, BadDocuments,
    ::testing::Values(
        BadDoc{"NotAnObject", R"([1, 2])", "$", "must be a JSON object"},
        BadDoc{"NoSceneName", R"({"objects": []})", "scene", "missing scene name"},
        BadDoc{"UnknownSceneKey", R"({"scene": "S", "objekts": []})", "objekts", "unknown scene property"},
        BadDoc{"UnknownObjectKey", R"({"scene": "S", "objects": [{"name": "A", "colour": 1}]})", "objects[0].colour",
               "unknown object property"},
        BadDoc{"DuplicateId", R"({"scene": "S", "objects": [{"id": "a"}, {"id": "a"}]})", "objects[1].id",
               "duplicate id"},
        BadDoc{"ShortVector", R"({"scene": "S", "objects": [{"position": [1, 2]}]})", "objects[0].position",
               "vector of 3 numbers"},
        BadDoc{"ActiveNotBool", R"({"scene": "S", "objects": [{"active": 1}]})", "objects[0].active",
               "expected a bool"},
        BadDoc{"EnabledNotBool",
               R"({"scene": "S", "objects": [{"components": [{"type": "Recorder", "enabled": "yes"}]}]})",
               "objects[0].components[0].enabled", "expected a bool"},
        BadDoc{"ChildError",
               R"({"scene": "S", "objects": [{"children": [{}, {"components": [{"type": "Nope"}]}]}]})",
               "objects[0].children[1].components[0].type", "unknown component type"},
        BadDoc{"ArrayElement",
               R"({"scene": "S", "objects": [{"components": [{"type": "Recorder", "fields": {"items": [null, 3]}}]}]})",
               "objects[0].components[0].fields.items[1]", "expected a reference"},
        BadDoc{"WrongComponentRef",
               R"({"scene": "S", "objects": [{"id": "a", "components": [{"type": "Recorder", "fields": {"peer": {"ref": "a"}}}]}, {"id": "b", "components": [{"type": "Recorder", "fields": {"peer": {"ref": "c"}}}]}, {"id": "c"}]})",
               "objects[1].components[0].fields.peer", "has no Recorder"},
        BadDoc{"EventWithoutComponentNotSetActive",
               R"({"scene": "S", "objects": [{"id": "a", "components": [{"type": "Recorder", "fields": {"onFire": [{"target": "a", "method": "Bump"}]}}]}]})",
               "objects[0].components[0].fields.onFire[0]", "SetActive"},
        BadDoc{"EventUnknownKey",
               R"({"scene": "S", "objects": [{"id": "a", "components": [{"type": "Recorder", "fields": {"onFire": [{"target": "a", "method": "SetActive", "arg": true, "delay": 1}]}}]}]})",
               "objects[0].components[0].fields.onFire[0]", "unknown event entry property"},
        BadDoc{"MissingAsset",
               R"({"scene": "S", "objects": [{"components": [{"type": "MeshRenderer", "fields": {"sharedMaterial": {"asset": "materials/none"}}}]}]})",
               "objects[0].components[0].fields.sharedMaterial", "missing asset file"},
        BadDoc{"MissingTemplate", R"({"scene": "S", "objects": [{"template": "templates/None"}]})",
               "objects[0].template", "missing asset file"},
        BadDoc{"TemplateOverride",
               R"({"scene": "S", "objects": [{"template": "templates/Pair", "components": []}]})",
               "objects[0].components", "cannot override"},
        BadDoc{"HugeLayer", R"({"scene": "S", "objects": [{"layer": 1e300}]})", "objects[0].layer",
               "expected an integer"},
        BadDoc{"FractionForInt", R"({"scene": "S", "objects": [{"layer": 2.5}]})", "objects[0].layer",
               "expected an integer"},
        BadDoc{"IntOutOfRange",
               R"({"scene": "S", "objects": [{"components": [{"type": "Recorder", "fields": {"counter": 3000000000}}]}]})",
               "objects[0].components[0].fields.counter", "out of range"},
        BadDoc{"NegativeOutOfRange",
               R"({"scene": "S", "objects": [{"components": [{"type": "Recorder", "fields": {"counter": -3000000000}}]}]})",
               "objects[0].components[0].fields.counter", "out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Copies, GoodValuesOfEveryKindRead) {
    // The counter is written as 2.0 and still fits an integer field, because it has no fraction.
    // Object "a" names "b" before "b" appears in the document, so references must resolve whatever
    // the order of the objects. The component in a reference may be spelled out, as for peer, or
    // left to the type of the field, as for place.
    Load(json::parse(R"({"scene": "S", "objects": [
        {"name": "A", "id": "a", "tag": "T", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "Recorder", "fields": {"counter": 2.0, "amount": 1, "label": "x",
            "other": {"ref": "b"}, "peer": {"ref": "b", "component": "Recorder"}, "place": {"ref": "b"},
            "items": [{"ref": "a"}, null, {"ref": "b"}],
            "onFire": [{"target": "b", "method": "SetActive", "arg": false},
                       {"target": "a", "component": "Recorder", "method": "Add", "arg": 5}]}}]},
        {"name": "B", "id": "b", "components": [{"type": "Recorder"}]}]})"));
    auto* a = Rec("/A");
    auto* b = SceneObject::Find("/B");
    EXPECT_EQ(a->counter, 2);
    EXPECT_FLOAT_EQ(a->amount, 1);
    EXPECT_EQ(a->other.get(), b);
    EXPECT_EQ(a->peer.get(), b->GetComponent<Recorder>());
    EXPECT_EQ(a->place.get(), &b->transform());
    ASSERT_EQ(a->items.size(), 3u);
    // A null entry keeps its slot as an empty reference, which is why the list has 3 items and not
    // 2.
    EXPECT_FALSE(a->items[1]);
    EXPECT_EQ(a->gameObject()->layer, 3);
    EXPECT_EQ(a->gameObject()->tag(), "T");
    EXPECT_NEAR(a->transform()->eulerAngles().y, 90, 1e-3);
    // Both entries of the event list run: the first switches B off, and the second adds 5 to the
    // counter of 2, giving 7.
    a->Fire();
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(a->counter, 7);
}

}  // namespace

namespace {

// Every registered component type with its default values survives a copy of a live object: what
// Serialize writes, the builder reads back (a copy that threw would throw into game code).
TEST_F(Copies, EveryRegisteredComponentTypeCopies) {
    for (const auto& name : Registry::Instance().TypeNames()) {
        const TypeInfo* type = Registry::Instance().Find(name);
        // The registry also lists types that have no create function; there is no instance of them
        // to copy.
        if (!type->create) continue;
        SCOPED_TRACE(name);
        auto* obj = SceneObject::Create("Holder " + name);
        obj->AddComponent(*type);
        // The variable is declared outside the macro so that it outlives the macro's block. If the
        // copy throws, it stays null and the next assertion ends the whole test, not just this
        // type.
        SceneObject* copy = nullptr;
        EXPECT_NO_THROW(copy = SceneObject::Instantiate(obj));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->GetComponent(name), nullptr);
        // Every field reads the same in the copy as in the original.
        void* a = type->self(obj->GetComponent(name));
        void* b = type->self(copy->GetComponent(name));
        // Walking up the base chain brings inherited fields into the comparison too.
        for (const TypeInfo* t = type; t; t = t->base())
            for (auto& f : t->fields) {
                json fa = f.get(a, WriteCtx{}), fb = f.get(b, WriteCtx{});
                // Only a field whose own value is such an object is skipped; a list is still
                // compared as a whole.
                if (fa.is_object() && fa.contains("oid")) continue;  // references name their own object
                EXPECT_EQ(fa, fb) << f.name;
            }
    }
    // The originals and their copies are all alive here, so a component that breaks only when it
    // runs shows up as well.
    Frames(2);
}

}  // namespace

namespace {

// A copy of each object of a scene of built-in components serializes exactly as its original.
TEST_F(Copies, CopiesOfBuiltInObjectsSerializeLikeTheirOriginals) {
    // The scene path below is relative to the asset root, so the root must be switched before the
    // file is built.
    AssetDatabase::Instance().SetRoot(kxtest::FixtureDir("steps"));
    std::string name;
    auto built = SceneBuilder::BuildSceneFile("scenes/Range.json", name);
    std::vector<SceneObject*> roots;
    // Building only returns the objects; the world takes ownership here and hands back plain
    // pointers. All roots are added before any is activated, so code that runs on activation finds
    // the whole scene in place.
    for (auto& b : built) roots.push_back(World::Current().AddRoot(std::move(b)));
    World::Current().Activate(roots);
    Frames(1);
    // The loop runs over the test's own list, so the copies added to the world do not become part
    // of it.
    for (auto* r : roots) {
        SCOPED_TRACE(r->name());
        auto* copy = SceneObject::Instantiate(r);
        ASSERT_NE(copy, nullptr);
        // No frame runs between copying and comparing, since the two could drift apart once they
        // are updated.
        EXPECT_EQ(SceneBuilder::Serialize(*copy).dump(), SceneBuilder::Serialize(*r).dump());
    }
}

}  // namespace
