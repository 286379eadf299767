; code room_code arguments 0 locals arguments a i j __t
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
while_1:
    push.v $i$ [-7]
    push.i.e 100
    conv.i.v
    set.v.v [256]
    bf endwhile_2
    push.i.e 0
    conv.i.v
    push.v $i$ [-7]
    conv.v.i
    pop.v.v $a[]$ [-7]
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b while_1
endwhile_2:
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $j$ [-7]
while_3:
    push.v $j$ [-7]
    push.i 50000
    conv.i.v
    set.v.v [256]
    bf endwhile_4
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
while_5:
    push.v $i$ [-7]
    push.i.e 100
    conv.i.v
    set.v.v [256]
    bf endwhile_6
    push.v $i$ [-7]
    conv.v.i
    push.v $a[]$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    push.v $i$ [-7]
    conv.v.i
    pop.v.v $a[]$ [-7]
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b while_5
endwhile_6:
    push.v $j$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $j$ [-7]
    b while_3
endwhile_4:
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.i.e 7
    push.v $a[]$ [-7]
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
