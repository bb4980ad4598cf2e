"""kxhunt's content generator, one module per concern; tools/make_scenes.py runs it."""
