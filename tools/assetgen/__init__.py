"""Placeholder-asset generator modules used by tools/gen_assets.py (pictures, sounds, particles)."""
