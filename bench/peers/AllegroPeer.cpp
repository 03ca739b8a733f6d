// Allegro 5's bitmap drawing: one al_draw_tinted_scaled_rotated_bitmap per instance inside
// al_hold_bitmap_drawing, which gathers consecutive draws of one bitmap into one GL draw (its fastest
// way to draw many bitmaps while keeping their order). Pictures are premultiplied, as Allegro's
// default blender expects. Allegro makes its OpenGL context through GLX: it needs an X display,
// which the driver provides with Xvfb when none is set.
#include <GLES2/gl2.h>
#include <allegro5/allegro.h>

#include <cstring>

#include "Peer.hpp"

namespace peers {
namespace {

class AllegroPeer : public Peer {
public:
    ~AllegroPeer() override {
        for (ALLEGRO_BITMAP* b : bitmaps_) al_destroy_bitmap(b);
        if (display_) al_destroy_display(display_);
    }

    bool init(const PeerScene& scene, std::string* why) override {
        if (!std::getenv("DISPLAY")) {
            *why = "Allegro needs an X display (Xvfb)";
            return false;
        }
        if (!al_init()) {
            *why = "al_init failed";
            return false;
        }
        al_set_new_display_flags(ALLEGRO_OPENGL | ALLEGRO_WINDOWED);
        display_ = al_create_display(kWidth, kHeight);
        if (!display_) {
            *why = "Allegro could not create a display";
            return false;
        }
        al_set_new_bitmap_flags(ALLEGRO_VIDEO_BITMAP | ALLEGRO_MIN_LINEAR | ALLEGRO_MAG_LINEAR);
        for (const Picture& p : scene.pictures()) {
            ALLEGRO_BITMAP* b = al_create_bitmap(p.image.width, p.image.height);
            if (!b) {
                *why = "Allegro could not make a bitmap";
                return false;
            }
            ALLEGRO_LOCKED_REGION* region =
                al_lock_bitmap(b, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
            for (int y = 0; y < p.image.height; ++y)
                std::memcpy(static_cast<std::uint8_t*>(region->data) + y * region->pitch,
                            p.premultiplied.rgba.data() + p.premultiplied.offset(0, y),
                            static_cast<std::size_t>(p.image.width) * 4);
            al_unlock_bitmap(b);
            bitmaps_.push_back(b);
        }
        return true;
    }

    void drawFrame(const PeerScene& scene) override {
        scene.instances(instances_);
        al_set_target_backbuffer(display_);
        al_clear_to_color(al_map_rgb(0, 0, 0));
        int blend = -1;
        al_hold_bitmap_drawing(true);
        for (const Instance& in : instances_) {
            if (static_cast<int>(in.blend) != blend) {
                // The blender may not change while drawing is held.
                blend = static_cast<int>(in.blend);
                al_hold_bitmap_drawing(false);
                al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE,
                               in.blend == Blend::Additive ? ALLEGRO_ONE : ALLEGRO_INVERSE_ALPHA);
                al_hold_bitmap_drawing(true);
            }
            ALLEGRO_BITMAP* b = bitmaps_[static_cast<std::size_t>(in.picture)];
            float w = static_cast<float>(al_get_bitmap_width(b)), h = static_cast<float>(al_get_bitmap_height(b));
            float k = static_cast<float>(in.a) / 255.0f;
            ALLEGRO_COLOR tint =
                al_map_rgba_f(static_cast<float>(in.r) / 255.0f * k, static_cast<float>(in.g) / 255.0f * k,
                              static_cast<float>(in.b) / 255.0f * k, static_cast<float>(in.a) / 255.0f);
            al_draw_tinted_scaled_rotated_bitmap(b, tint, w / 2, h / 2, in.x, static_cast<float>(kHeight) - in.y,
                                                 in.width / w, in.height / h, in.rotation * 3.14159265f / 180.0f, 0);
        }
        al_hold_bitmap_drawing(false);
        glFinish();
    }

private:
    ALLEGRO_DISPLAY* display_ = nullptr;
    std::vector<ALLEGRO_BITMAP*> bitmaps_;
    std::vector<Instance> instances_;
};

}  // namespace

std::unique_ptr<Peer> makeAllegro() { return std::make_unique<AllegroPeer>(); }

}  // namespace peers
