// One renderer in the peer comparison. Each lives in its own process (the libraries make their own
// GL contexts and must not disturb each other); a process sets its renderer up once, then draws
// frames of the shared scene when the driver asks. drawFrame draws the scene as the frame stands and
// returns when GL has finished (glFinish), so the time it takes is the whole cost of the frame.
#pragma once

#include <memory>
#include <string>

#include "PeerScene.hpp"

namespace peers {

class Peer {
public:
    virtual ~Peer() = default;
    // False, with a reason, when this renderer cannot run here (no context, no display).
    virtual bool init(const PeerScene& scene, std::string* why) = 0;
    virtual void drawFrame(const PeerScene& scene) = 0;
};

// The renderers, by the names the driver uses; null for an unknown name or one not built in.
std::unique_ptr<Peer> makeOurs();
std::unique_ptr<Peer> makeBareBatched();
std::unique_ptr<Peer> makeBareOrdered();
std::unique_ptr<Peer> makeSdl();
std::unique_ptr<Peer> makeSfml();
std::unique_ptr<Peer> makeAllegro();

// Draw calls issued since start (glDrawArrays and glDrawElements, counted at the GL entry points).
long drawCalls();

}  // namespace peers
