class Inventory:
    def __init__(self):
        self.stock = {}

    def reserve(self, sku, quantity):
        if self.available(sku) < quantity:
            raise ValueError(sku)
        self.stock[sku] -= quantity

    def available(self, sku):
        return self.stock.get(sku, 0)
