"""Particle files: Particle-Designer-style XML property lists, one dictionary of emitter settings.

Each file gets a look that fits where the game uses it (a burst of sparkles, a trail, falling
hearts, confetti), taken from LOOKS below. Every file carries the full set of keys an emitter
reads, the texture embedded as base64 of a gzip stream (mtime 0, so the bytes never change) of a
small white PNG, and the same texture as a file beside the plist ("textureFileName", resolved
relative to the plist's folder) for readers that cannot use the embedded copy.
Counts (maxParticles, emitterType, blendFunc*) are written as <integer>, the rest as <real>, as
the common editors do.
"""
import base64
import gzip

GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA = 1, 770, 771
ADDITIVE = (GL_SRC_ALPHA, GL_ONE)
NORMAL = (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)

# Defaults shared by every look; each look overrides what makes it itself.
BASE = {
    "duration": 0.3, "emitterType": 0, "maxParticles": 60, "blend": ADDITIVE,
    "angle": 90.0, "angleVariance": 360.0,
    "particleLifespan": 0.8, "particleLifespanVariance": 0.3,
    "speed": 160.0, "speedVariance": 60.0,
    "gravityx": 0.0, "gravityy": 0.0,
    "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
    "startParticleSize": 24.0, "startParticleSizeVariance": 8.0,
    "finishParticleSize": 6.0, "finishParticleSizeVariance": 2.0,
    "start": (1.0, 1.0, 1.0, 1.0), "startVariance": (0.0, 0.0, 0.0, 0.0),
    "finish": (1.0, 1.0, 1.0, 0.0), "finishVariance": (0.0, 0.0, 0.0, 0.0),
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
    "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
    "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0,
    "rotationEnd": 0.0, "rotationEndVariance": 0.0,
    "texture": "dot",
}

GOLD, PINK, SKY = (1.0, 0.85, 0.35, 1.0), (1.0, 0.55, 0.8, 1.0), (0.55, 0.85, 1.0, 1.0)
CONFETTI_VARIANCE = (0.5, 0.5, 0.5, 0.0)

# Particle files by base name: what each one looks like. Durations of -1 emit until stopped.
LOOKS = {
    "change": dict(texture="star", maxParticles=80, duration=0.4, speed=260.0,
                   start=GOLD, startVariance=(0.0, 0.15, 0.3, 0.0), rotationEnd=360.0,
                   rotationEndVariance=180.0),
    "changeScreen": dict(blend=NORMAL, maxParticles=200, duration=1.2, angle=270.0,
                         angleVariance=20.0, speed=120.0, gravityy=-180.0,
                         sourcePositionVariancex=480.0, sourcePositionVariancey=20.0,
                         particleLifespan=2.5, startParticleSize=18.0, finishParticleSize=14.0,
                         start=PINK, startVariance=CONFETTI_VARIANCE,
                         finish=(1.0, 1.0, 1.0, 0.6), rotationEnd=540.0,
                         rotationEndVariance=360.0),
    "click": dict(maxParticles=24, duration=0.1, speed=110.0, speedVariance=30.0,
                  particleLifespan=0.4, particleLifespanVariance=0.1, startParticleSize=16.0,
                  start=(1.0, 1.0, 0.8, 1.0)),
    "dressSparkleR": dict(texture="star", emitterType=1, maxParticles=40, duration=-1.0,
                          maxRadius=90.0, maxRadiusVariance=20.0, minRadius=10.0,
                          rotatePerSecond=180.0, rotatePerSecondVariance=60.0,
                          particleLifespan=0.9, start=PINK, startVariance=(0.0, 0.2, 0.2, 0.0)),
    "effect_touxiang_star": dict(texture="star", maxParticles=50, duration=-1.0, speed=40.0,
                                 speedVariance=20.0, particleLifespan=0.6,
                                 startParticleSize=20.0, start=GOLD, rotationEnd=180.0),
    "endScene": dict(blend=NORMAL, maxParticles=250, duration=0.6, angle=90.0,
                     angleVariance=50.0, speed=420.0, speedVariance=120.0, gravityy=-400.0,
                     particleLifespan=2.0, particleLifespanVariance=0.5,
                     startParticleSize=20.0, finishParticleSize=16.0, start=GOLD,
                     startVariance=CONFETTI_VARIANCE, finish=(1.0, 1.0, 1.0, 0.5),
                     rotationEnd=720.0, rotationEndVariance=360.0),
    "heartFall": dict(texture="heart", blend=NORMAL, maxParticles=40, duration=-1.0,
                      angle=270.0, angleVariance=10.0, speed=60.0, speedVariance=20.0,
                      gravityy=-30.0, sourcePositionVariancex=480.0, particleLifespan=5.0,
                      particleLifespanVariance=1.0, startParticleSize=28.0,
                      finishParticleSize=24.0, start=(1.0, 0.4, 0.6, 1.0),
                      startVariance=(0.0, 0.2, 0.2, 0.0), finish=(1.0, 0.5, 0.7, 0.0),
                      rotationStartVariance=30.0, rotationEndVariance=30.0),
    "littleExp": dict(maxParticles=30, duration=0.15, speed=140.0, particleLifespan=0.5,
                      startParticleSize=18.0, start=SKY, startVariance=(0.2, 0.1, 0.0, 0.0)),
    "moveParticle": dict(maxParticles=60, duration=-1.0, speed=20.0, speedVariance=10.0,
                         particleLifespan=0.5, particleLifespanVariance=0.2,
                         startParticleSize=22.0, finishParticleSize=2.0,
                         start=(1.0, 0.95, 0.7, 0.9)),
    "onPodium": dict(texture="star", maxParticles=60, duration=-1.0, angle=90.0,
                     angleVariance=25.0, speed=90.0, gravityy=-20.0,
                     sourcePositionVariancex=120.0, particleLifespan=1.6, start=GOLD,
                     startVariance=(0.0, 0.1, 0.4, 0.0), rotationEnd=270.0),
    "sceneEndMini": dict(blend=NORMAL, maxParticles=90, duration=0.3, speed=240.0,
                         speedVariance=80.0, gravityy=-250.0, particleLifespan=1.2,
                         startParticleSize=14.0, finishParticleSize=10.0, start=SKY,
                         startVariance=CONFETTI_VARIANCE, finish=(1.0, 1.0, 1.0, 0.4),
                         rotationEnd=360.0, rotationEndVariance=180.0),
    "tinySound": dict(maxParticles=12, duration=-1.0, angle=60.0, angleVariance=30.0,
                      speed=30.0, speedVariance=10.0, particleLifespan=1.2,
                      startParticleSize=12.0, finishParticleSize=4.0,
                      start=(0.7, 0.6, 1.0, 1.0)),
}

INTEGER_KEYS = ("maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination")
CHANNELS = ("Red", "Green", "Blue", "Alpha")
SCALAR_KEYS = (
    "angle", "angleVariance", "duration", "particleLifespan", "particleLifespanVariance",
    "gravityx", "gravityy", "sourcePositionx", "sourcePositiony",
    "sourcePositionVariancex", "sourcePositionVariancey", "speed", "speedVariance",
    "startParticleSize", "startParticleSizeVariance", "finishParticleSize",
    "finishParticleSizeVariance", "maxRadius", "maxRadiusVariance", "minRadius",
    "minRadiusVariance",
    "radialAcceleration", "radialAccelVariance", "tangentialAcceleration",
    "tangentialAccelVariance", "rotatePerSecond", "rotatePerSecondVariance",
    "rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance",
)


def look_for(base_name):
    look = dict(BASE)
    look.update(LOOKS.get(base_name, {}))
    look["sourcePositionx"] = look["sourcePositiony"] = 0.0  # the game places each system itself
    return look


def texture_file_name(look):
    return f"{look['texture']}.png"


def emitter_values(look):
    """Every key of the dictionary, in a stable order, as (key, python value)."""
    source, destination = look["blend"]
    values = [("maxParticles", look["maxParticles"]), ("emitterType", look["emitterType"]),
              ("blendFuncSource", source), ("blendFuncDestination", destination)]
    values += [(k, look[k]) for k in SCALAR_KEYS]
    for prefix, tag in (("start", "start"), ("finish", "finish")):
        values += [(f"{prefix}Color{c}", look[tag][i]) for i, c in enumerate(CHANNELS)]
        values += [(f"{prefix}ColorVariance{c}", look[tag + "Variance"][i])
                   for i, c in enumerate(CHANNELS)]
    return values


def xml_value(key, value):
    if key in INTEGER_KEYS:
        return f"<integer>{int(value)}</integer>"
    return f"<real>{float(value):g}</real>"


def plist_bytes(base_name, texture_png):
    """The .plist file for the particle file called `base_name`, with `texture_png` embedded."""
    look = look_for(base_name)
    packed = gzip.compress(texture_png, compresslevel=9, mtime=0)
    encoded = base64.b64encode(packed).decode("ascii")
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN"'
             ' "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>"]
    for key, value in sorted(emitter_values(look)):
        lines.append(f"\t<key>{key}</key>")
        lines.append(f"\t{xml_value(key, value)}")
    lines.append("\t<key>textureFileName</key>")
    lines.append(f"\t<string>{texture_file_name(look)}</string>")
    lines.append("\t<key>textureImageData</key>")
    lines.append(f"\t<string>{encoded}</string>")
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines).encode("utf-8")
