// The shipped animals: every generated model loads with a skeleton and the clips the animator
// plays, every zone and dead-body part names a bone of its model, the dead body carries the live
// creature's part names, and the zones cover the body the player sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/scene/Model.h"
#include "platform/scene/Scene.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Cross-checks the shipped JSON templates and scenes against the models they name.
// CollectCreatures walks a parsed document for objects with a skinned mesh, FindComponent picks a
// component out of an object, and ModelOf loads the model. Both helpers hand back pointers into
// the parsed JSON, so the document has to outlive them. The tests then compare skeletons, clips,
// bone names, part names and zone boxes.
const fs::path kAssets = KX_DEFAULT_ASSETS;

// A file that cannot be opened reads as empty input, which json::parse rejects by throwing, so a
// missing asset fails the test instead of passing as an empty document.
json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// Returns the first component of that type, or null when the object has none. Callers use the null
// both as a filter and as a failure.
const json* FindComponent(const json& o, const std::string& type) {
    if (o.contains("components"))
        for (const json& c : o["components"])
            if (c.value("type", "") == type) return &c;
    return nullptr;
}

// Objects of a scene or template that carry a skinned model (templates nest inside levels).
void CollectCreatures(const json& o, std::vector<const json*>& out) {
    if (!o.is_object()) return;
    // The walk goes on into the children after a match, so a creature nested inside another is
    // collected as well.
    if (FindComponent(o, "SkinnedMeshRenderer")) out.push_back(&o);
    if (o.contains("children"))
        for (const json& c : o["children"]) CollectCreatures(c, out);
    if (o.contains("objects"))
        for (const json& c : o["objects"]) CollectCreatures(c, out);
}

// The object must carry a SkinnedMeshRenderer, since the lookup is dereferenced unchecked; what
// CollectCreatures returns meets this.
std::shared_ptr<Model> ModelOf(const json& creature) {
    const json& f = (*FindComponent(creature, "SkinnedMeshRenderer"))["fields"];
    return AssetDatabase::Instance().LoadModel(f["model"]["asset"].get<std::string>());
}

class CreatureModels : public ::testing::Test {
protected:
    // Model names such as "models/x" are relative, so the root has to be set before any test loads
    // one.
    void SetUp() override { AssetDatabase::Instance().SetRoot(kAssets.string()); }
};

TEST_F(CreatureModels, EveryGeneratedModelHasASkeletonAndTheClipsItsAnimalPlays) {
    int models = 0;
    for (const auto& e : fs::directory_iterator(kAssets / "models")) {
        if (e.path().extension() != ".glb") continue;
        ++models;
        std::string name = "models/" + e.path().stem().string();
        std::shared_ptr<Model> m;
        ASSERT_NO_THROW(m = AssetDatabase::Instance().LoadModel(name)) << name;
        ASSERT_GE(m->joints.size(), 8u) << name;
        // Parents come before their children, so a single forward pass over the joints can build
        // the pose. A root with parent -1 passes too.
        for (size_t i = 0; i < m->joints.size(); ++i) EXPECT_LT(m->joints[i].parent, static_cast<int>(i)) << name;
        // A left wing joint marks a bird, which has its own set of clips; everything else is held
        // to the five ground clips.
        bool bird = m->FindJoint("wing.L") >= 0;
        std::vector<std::string> clips = bird ? std::vector<std::string>{"Fly", "Glide", "Death"}
                                              : std::vector<std::string>{"Idle", "Walk", "Run", "Attack", "Death"};
        for (const std::string& c : clips) {
            const ModelClip* clip = m->FindClip(c);
            // Fatal, because the clip is dereferenced on the next lines.
            ASSERT_NE(clip, nullptr) << name << " has no " << c;
            EXPECT_GT(clip->length, 0) << name << " " << c;
            EXPECT_FALSE(clip->channels.empty()) << name << " " << c;
        }
        size_t vertices = 0;
        for (const ModelPrimitive& p : m->primitives) vertices += p.positions.size();
        EXPECT_GT(vertices, 500u) << name << ": a smooth body, not a handful of boxes";
    }
    EXPECT_EQ(models, 12);  // deer, boar, wolf and bird looks of three environments
}

TEST_F(CreatureModels, ZonesAndDeadBodyPartsFollowBonesOfTheirModel) {
    std::vector<fs::path> files;
    for (const char* dir : {"templates", "scenes"})
        for (const auto& e : fs::directory_iterator(kAssets / dir)) files.push_back(e.path());
    int creatures = 0;
    for (const fs::path& file : files) {
        json doc = ReadJson(file);
        std::vector<const json*> found;
        CollectCreatures(doc, found);
        for (const json* c : found) {
            ++creatures;
            auto model = ModelOf(*c);
            // A creature without children yields an empty array, and the loop is skipped. The
            // returned copy lives as long as the loop, so the references to its parts stay valid.
            for (const json& part : (*c).value("children", json::array())) {
                std::string where = file.filename().string() + " " + c->value("name", "") + "/" + part.value("name", "");
                // Required of each direct child, not just of hit zones: a part that follows no
                // bone would stay put while the animal moves.
                const json* follow = FindComponent(part, "FollowBone");
                ASSERT_NE(follow, nullptr) << where << " does not follow a bone";
                std::string bone = (*follow)["fields"]["bone"];
                EXPECT_GE(model->FindJoint(bone), 0) << where << " follows \"" << bone << "\", not a joint of its model";
                if (FindComponent(part, "Hit_Body")) {
                    EXPECT_NE(FindComponent(part, "BoxCollider"), nullptr) << where;
                }
            }
        }
    }
    // Guards against an empty pass: if the walk found no creatures, all the checks above would be
    // skipped and the test would succeed.
    EXPECT_GT(creatures, 20);
}

TEST_F(CreatureModels, DeadBodiesCarryThePartNamesOfTheLivingAnimal) {
    for (const auto& e : fs::directory_iterator(kAssets / "templates")) {
        json live = ReadJson(e.path());
        const json* dm = FindComponent(live, "DamageManager");
        // Templates that are not damageable animals are skipped, since the comparison needs both
        // components.
        if (!dm || !FindComponent(live, "SkinnedMeshRenderer")) continue;
        for (const json& t : (*dm)["fields"]["deadbody"]) {
            // The template name is relative to the assets folder and has no extension.
            json dead = ReadJson(kAssets / (t["template"].get<std::string>() + ".json"));
            // The check runs one way: each live part must exist on the dead body, which may have
            // further parts of its own.
            std::set<std::string> parts;
            for (const json& p : dead["children"]) parts.insert(p["name"]);
            for (const json& z : live["children"])
                EXPECT_TRUE(parts.count(z["name"])) << e.path().filename() << ": the dead body has no " << z["name"];
            // Equal renderer fields mean the dead body shows the same model as the living animal
            // it replaces.
            EXPECT_EQ((*FindComponent(dead, "SkinnedMeshRenderer"))["fields"], (*FindComponent(live, "SkinnedMeshRenderer"))["fields"]);
        }
    }
}

// Share of the model's rest-pose surface inside one of the zone boxes (2 cm of slack). Antlers,
// horns, ears and the tips of hooves and beaks stay out on purpose.
TEST_F(CreatureModels, ZonesCoverTheVisibleBody) {
    // Every live animal of the templates and the scenes, one per model.
    std::vector<json> docs;
    // These pointers reach into docs, so every file is loaded before the first one is taken; a
    // later push_back could move the documents and leave the pointers dangling.
    std::vector<std::pair<std::string, const json*>> animals;
    std::set<std::string> seen;
    for (const char* dir : {"templates", "scenes"})
        for (const auto& e : fs::directory_iterator(kAssets / dir)) docs.push_back(ReadJson(e.path()));
    for (const json& d : docs) {
        std::vector<const json*> found;
        CollectCreatures(d, found);
        for (const json* c : found) {
            // Skinned objects without a DamageManager, such as dead bodies, are left out before
            // the model is marked as seen; otherwise one could take the place of its living
            // animal.
            if (!FindComponent(*c, "DamageManager")) continue;
            std::string m = (*FindComponent(*c, "SkinnedMeshRenderer"))["fields"]["model"]["asset"];
            // insert reports false for a model already seen, so its first live animal stands for
            // all the others.
            if (seen.insert(m).second) animals.emplace_back(m, c);
        }
    }
    EXPECT_EQ(animals.size(), 12u);
    for (const auto& [name, animal] : animals) {
        const json& live = *animal;
        auto model = ModelOf(live);
        struct Box {
            Vector3 lo, hi;
        };
        std::vector<Box> boxes;
        for (const json& z : live["children"]) {
            const json* box = FindComponent(z, "BoxCollider");
            ASSERT_NE(box, nullptr);
            Vector3 c(z["position"][0], z["position"][1], z["position"][2]);
            Vector3 s((*box)["fields"]["size"][0], (*box)["fields"]["size"][1], (*box)["fields"]["size"][2]);
            Vector3 slack(0.02f, 0.02f, 0.02f);
            // The position is the box's centre. A size of 0.4 centred at 1 spans 0.8 to 1.2, and
            // 0.78 to 1.22 with the slack.
            boxes.push_back({c - s * 0.5f - slack, c + s * 0.5f + slack});
        }
        auto covered = [&](Vector3 v) {
            // One box is enough, so skin where zones overlap is still counted once.
            for (const Box& b : boxes)
                if (v.x >= b.lo.x && v.x <= b.hi.x && v.y >= b.lo.y && v.y <= b.hi.y && v.z >= b.lo.z && v.z <= b.hi.z)
                    return true;
            return false;
        };
        double inside = 0, total = 0;
        for (const ModelPrimitive& p : model->primitives)
            for (size_t k = 0; k + 2 < p.indices.size(); k += 3) {
                Vector3 a = p.positions[p.indices[k]], b = p.positions[p.indices[k + 1]], c = p.positions[p.indices[k + 2]];
                // The cross product's length is the area of the parallelogram on the two edges,
                // and the triangle is half of it.
                double area = Vector3::Cross(b - a, c - a).magnitude() * 0.5;
                total += area;
                // A triangle counts as wholly in or out by its centroid, which is accurate enough
                // while triangles are small beside the boxes.
                if (covered((a + b + c) / 3.0f)) inside += area;
            }
        // Weighting by area keeps finely divided regions from outweighing large plain ones. A
        // model without surface gives 0 / 0, and the NaN fails the comparison below.
        double share = inside / total;
        std::printf("%s: %.3f of %.2f m2 of skin in a zone\n", name.c_str(), share, total);
        EXPECT_GT(share, 0.9) << name;
    }
}

}  // namespace
}  // namespace kx
