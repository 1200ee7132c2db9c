def café():
    pass
def ok():
    caf()
