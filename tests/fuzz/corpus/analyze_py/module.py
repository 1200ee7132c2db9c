import os
from . import helpers
from pkg import mod as m, missing
import pkg.mod

class Store:
    def save(self, item):
        self.validate(item)
        log(item)

    async def load(self):
        def inner():
            return fetch()
        return inner()

@decorator
def log(x):
    print(x)
    helpers.run()
